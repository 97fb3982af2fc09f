#pragma once
// Module DBA: the one shared connection, the value helpers and the value forms
// of the Jet dialect that every accessor writes.
//
// Date-times are wall-clock values without a time zone; they are held in
// QDateTime marked as Qt::UTC, so that no daylight-saving rule can shift them.
#include "platform/database.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace dba {

using platform::RecordsetPtr;

extern platform::ConnectionPtr DBAConnection;
extern QString DBAAccessMethod;
extern QString DBAToolVersion;
extern QDateTime DBACodeDate;

// The login name that every insert stamps into the row's [UserID]; the login
// sets it (empty before login and in a "/p" run).
void SetSignedInUser(const QString& loginName);

// Opens the shared connection; False (and no message) when it could not be opened.
bool OpenConnection(const QString& connectionString, const QString& password);
// Adds to the open database the indexes that a database made from an older
// template lacks; a database that may not be written is left as it is.
void AddMissingIndexes();
// The template's own views that test a Yes/No column with "= True", "= 1"
// or "= -1" (or "<>") are made again with "<> 0" ("= 0"), so that any
// non-zero value is Yes; every other view is left as it is (see
// data/templateschema.h).
void MendYesNoViews();
// The template's own views that the open database holds as tables instead,
// by their names there: what such a table holds is not what the view would
// show. Throws platform::DbError where the schema cannot be read.
QStringList TemplateViewsHeldAsTables();

// Every apostrophe doubled, nothing else changed.
QString SQLQuote(const QString& text);

QString NullToStr(const QVariant& v);
QVariant NullToZero(const QVariant& v);
QDateTime NullToNow(const QVariant& v);

// Wall-clock date-times.
QDateTime MakeDateTime(int y, int m, int d, int h = 0, int n = 0, int s = 0);
QDateTime MakeDateTime(const QDate& date, const QTime& time = QTime(0, 0));
QDateTime ZeroDate();  // 30 December 1899 00:00:00, the empty date-time
QDateTime Now();       // the current local date and time, to the second
QDateTime Today();     // today at 00:00:00

// Value forms of statements.
QString JetDate(const QDateTime& dt);   // "mm/dd/yyyy hh:nn:ss" (no "#" signs)
// The same between "#" signs: a date literal of a criteria text, whose
// four-digit year no two-digit year window reads back in another century.
QString JetDateLiteral(const QDateTime& dt);
QString JetBool(bool b);                // "True" or "False"
// A Yes/No column's test, to follow its name in a criteria text: "<>False"
// for Yes, since any value but 0 is Yes (other tools store True as -1),
// "=False" for No. Never "=True", which reads -1 as No.
QString JetIs(bool b);
QString JetSingle(float f);             // shortest text at single precision ("12.5", "1E-05")

// Conversions of a field value to a record field; throw platform::DbError
// with the description shown to the user when the value does not fit.
qint32 ToLong(const QVariant& v, const QString& column);
// A row's number, that pages and references name it by: a whole 32-bit
// number, never NULL, text or a fraction (where the column is not SQLite's
// row key, it may hold any of them).
qint32 ToKey(const QVariant& v, const QString& column);
// The same for a column that a write names its row by but that may hold no
// number yet (NULL reads as 0): a fraction or a text is never rounded.
qint32 ToExactLong(const QVariant& v, const QString& column);

// A row whose key (or a column a write names it by) cannot be read as the
// whole number it stands for: no write may go by what was read of it.
class KeyNotExact : public platform::DbError {
public:
    using platform::DbError::DbError;
};
// A row whose [ID] cannot be read: whatever is read of it is no row's.
class UnreadableKey : public KeyNotExact {
public:
    using KeyNotExact::KeyNotExact;
};
// While set (a publish run, which writes pages by the rows' numbers), a
// Fetch that meets such a row names it and then throws, rather than give a
// record under a number the row does not have. Elsewhere it gives the
// record read so far, as for any other column that cannot be read.
extern bool FetchStopsAtUnreadableKey;
qint16 ToInteger(const QVariant& v, const QString& column);
float ToSingle(const QVariant& v, const QString& column);
bool ToBoolean(const QVariant& v, const QString& column);
QDateTime ToDateTime(const QVariant& v, const QString& column);

// True when the database's message says that another program held the
// database for longer than the wait (SQLite's "database is locked" and
// "database table is locked").
bool IsLockedError(const QString& description);

// What the user is told whenever a write met the database held by another
// program: nothing of it was written, and the same command may be tried again.
inline constexpr QLatin1StringView AnotherUserIsWriting{
    "Another user or program is writing to the database or reading it at this moment, so nothing was saved. "
    "Please try again: what you entered is still there."};

// What the user is told of a write the database refused: what happened (the
// disk is full, the database may not be written, its file was moved or
// deleted, another program holds it, a disk error), that nothing was saved
// and that what was typed is still there. Any other text, and one that is no
// such refusal, is given back as it is.
QString SaveFailureText(const QString& description);
// The cause alone, in one sentence of the user's words, for a message that
// says itself what was kept (any other text is given back as it is).
QString RefusalCause(const QString& description);

// What the user is told when the row a save meant to change was deleted by
// another user meanwhile, and when the key of the row named several ("%1").
inline constexpr QLatin1StringView RowGoneText{
    "This record was deleted by another user meanwhile, so nothing was saved. What you entered is still "
    "there: close the window to leave it, or copy what you need first."};
// The same for several rows of one save, named one a line ("%1").
inline constexpr QLatin1StringView RowsGoneText{
    "These records were deleted by another user meanwhile, so nothing was saved:\r\n\r\n%1\r\n\r\nWhat you "
    "entered is still there: close the window to leave it, or copy what you need first."};
inline constexpr QLatin1StringView RowNotOneText{
    "This record could not be told apart from others like it (%1 rows matched), so nothing was saved. "
    "What you entered is still there."};
// The same where the rows and the key they share are known: "%1" rows of the
// table "%2" have "%3" (the key's condition).
inline constexpr QLatin1StringView RowsShareKeyText{
    "This record could not be told apart from others like it: %1 rows of [%2] have %3, so nothing was "
    "saved. What you entered is still there."};
// Added to the message of a row whose key could not be read exactly.
inline constexpr QLatin1StringView KeyNotExactText{
    " Nothing is written to this row until its key is mended."};

// How many database messages the accessors have shown so far: a save that
// failed tells its own failure only when no accessor told one.
quint64 DbMessagesShown();

// Shows a database error the way the accessors do: its text alone, OK, the
// title; a refused write is told as SaveFailureText tells it.
void ShowDbError(const QString& description);

} // namespace dba
