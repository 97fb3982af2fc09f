#pragma once
// The shared helpers of the application core that every other part calls.
#include "core/services.h"
#include "core/state.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace vrn_main {

// ---- error boxes
// The common error box: "An error has occurred:", the procedure, the
// description, then "<number> (<description>) in procedure <procedure> of
// <where>", where is "Module VRN_Main" or "Form frmLogin" and the like.
void ShowErrorBox(const QString& procedure, const QString& where, qint32 number,
                  const QString& description);
// The short form: "Error <number> (<description>) in procedure <procedure> of <where>".
void ShowShortErrorBox(const QString& procedure, const QString& where, qint32 number,
                       const QString& description);

// ---- small helpers
// A Yes/No question (No is the default); an empty title gives the application's title.
bool Confirm(const QString& title, const QString& prompt);
// The text between the first start marker at or after startPos (1-based) and
// the end marker after it; startPos receives where the start marker was found
// (0: not found). Throws std::invalid_argument where the cut cannot be made:
// start marker found but no end marker after it, a search from before position
// 1 (an empty text with an empty start marker), or a start marker beyond
// position 32767.
QString GetTextBetween(const QString& text, const QString& startMarker, const QString& endMarker,
                       qint16& startPos);
QString NullToStr(const QVariant& value);
// Every CR LF pair becomes ", ".
QString CrLfToComma(const QString& text);
// The first free child category ID below a parent ("" when all 1,764 are taken).
QString FindSlot(const QString& parentCatId);
// The 42 characters of category IDs, in the order FindSlot tries them.
QString CategoryAlphabet();

// ---- paths and file dialogs
// The output folder as page paths begin with it: [OnLine Files], one "/",
// lower case, every separator "/".
QString OutputRoot();
// The folder of the program's read-only resources (the template, the site
// skeleton, the help pages): beside the executable, or its installed data folder.
QString ProgramFolder();
// The program's temporary folder, VORNTemp in the system's temporary folder.
QString TempFolder();
// A link from the page `base` to `target`, "..\" for a folder up, when the
// target lies under the output folder; otherwise the target unchanged.
QString GetRelativePath(const QString& target, const QString& base);
QString FixPath(const QString& path);
QString GetFileTitleFromFullPath(const QString& path);
// Empty on Cancel.
QString OpenFile(const QString& title, const QString& filter, const QString& initialFolder);
QString SaveAs(const QString& proposedName, const QString& filter, const QString& title);
QString BrowseForFile(const QString& title, const QString& filter);

// ---- locale
QString GetLocalDateFormat(); // "dd/mm/yy", "dd.mm.yy" or "mm/dd/yy"
// The reduced pattern of one short-date pattern (any case), "" when unlisted.
QString ReduceDateFormat(const QString& userPattern);
// Kinds: 0 short date, 2 money, 3 long date, 5 time, 6 month abbreviation.
QString FormatData(QVariant& value, qint32 kind);

// ---- values as text (core/values.cpp): every window, page, notice and
// statement writes dates and numbers through these, so that what is written
// reads back as the same value in every locale.
// A date in the order of the locale's own short form (the reduced pattern's
// where that form names the month) with its separator and a four-digit year
// ("14/12/2026", "12/14/2026", "14.12.2026", "2026-12-14"); "" for no date.
QString DateText(const QDate& day);
// The Qt pattern DateText writes with ("dd/MM/yyyy", "MM/dd/yyyy", "yyyy-MM-dd").
QString DateBoxPattern();
// The input mask of a date box: DateBoxPattern with a digit ("9") for each letter.
QString DateBoxMask();
// A date in the reduced short pattern itself, two-digit year included, as the
// pages show it; "" for the empty date.
QString LocalDateText(const QDateTime& value);
// What a date box shows: DateText, then the time when it is not midnight; the
// empty date shows as "" (or its time alone when it has one).
QString BoxDateText(const QDateTime& value);
// The general date text of pages and notices: the locale's short date, then
// the time when it is not midnight; "" for the empty date.
QString PageDateText(const QDateTime& value);
// A typed date-time: what BoxDateText writes, the stored form, day, month and
// year in the box's order (two- or four-digit year, any script's digits,
// direction marks ignored), the locale's short and
// long forms, a date with its month's name in the user's language or in
// English; each with an optional time. A time alone stands on the empty date.
// False when the text reads as none (an empty text included).
bool ReadDateTime(const QString& text, QDateTime& value);
// As ReadDateTime, but an empty box reads as the empty date.
bool ReadBoxDate(const QString& text, QDateTime& value);
// The date of a date-time at midnight. Use this, never a round trip through a
// formatted text, to drop the time of day: the short pattern has two-digit years.
QDateTime DateOnly(const QDateTime& dateTime);

// The shortest text that reads back as the same value with ReadNumber: plain
// between 0.0001 and 10^15, in exponent form ("5e-05", "1e+15") outside;
// ASCII digits, without group separators, with the locale's decimal separator
// and minus sign (the boxes' form).
QString NumberText(float value, const QLocale& locale = QLocale());
QString NumberText(double value, const QLocale& locale = QLocale());
// The same with a point: the form of pages and statements.
QString PlainNumberText(float value);
QString PlainNumberText(double value);
// A number as the user types it or NumberText writes it: the locale's decimal
// and group separators, its exponent sign, its digits and minus sign with or
// without direction marks; or the plain form (a point, "e"). False for a text
// that is no number, and for one outside the type's range.
bool ReadNumber(const QString& text, double& value, const QLocale& locale = QLocale());
bool ReadNumber(const QString& text, float& value, const QLocale& locale = QLocale());
// A number box read with ReadNumber; a text that is no number gets the box
// "<caption> is not a number" (a trailing colon of the caption left out) and False.
bool ReadNumberBox(const QString& text, const QString& caption, double& value);
bool ReadNumberBox(const QString& text, const QString& caption, float& value);
QString NotANumberText(const QString& caption);
// A box that holds a whole number (a revision, a count of months or days):
// ReadNumber's text, whole and within [least, most]. A fraction ("12.5",
// "1e-3") is refused, not rounded: rounding would store a value nobody typed.
// "-0" is zero.
enum class WholeNumberRead { Read, NotANumber, OutOfRange };
WholeNumberRead ReadWholeNumber(const QString& text, qint64 least, qint64 most, qint64& value);
// "<caption> must be a whole number from <least> to <most>".
QString NotAWholeNumberText(const QString& caption, qint64 least, qint64 most);
// ReadWholeNumber with the box of its refusal: NotANumberText or NotAWholeNumberText.
bool ReadWholeNumberBox(const QString& text, const QString& caption, qint64 least, qint64 most, qint64& value);

// ---- status and progress
// The percentage UpdateStatus shows: 0 for no total, 100 past the end,
// otherwise current / total rounded to a whole number.
qint32 ProgressPercent(qint32 current, qint32 total);
void UpdateStatus(const QString& text, qint32 current = 0, qint32 total = 0, bool busy = false,
                  bool progressWindow = false, const QString& title = QString(),
                  qint32 overall = 0);
// The caption and first bar of the progress window, which a publish run writes
// its section names and overall progress into.
void SetProgressCaption(const QString& text);
void SetProgressValue(qint32 value);


// ---- debug log
// Debug.html in the user's data folder (~/.local/share/VORN); on while
// Startup.DebugMode is.
QString DebugLogPath();
// Appends one line to the log and one entry to Startup.DebugLogList when Startup.DebugMode is on.
void WriteDebugLog(const QString& source, const QString& message);
// The line WriteDebugLog writes, without its CR LF: date and time, source and
// message (HTML-escaped), "<BR>".
QString DebugLogLine(const QDateTime& when, const QString& source, const QString& message);
// Deletes the log file; failures are ignored.
void ClearDebugLog();
// "<BR>" and the name of every window logged as loaded and not unloaded since.
QString CheckForUnloadedForms();

} // namespace vrn_main
