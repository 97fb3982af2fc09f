#include "data/transaction.h"

#include "data/dba.h"
#include "data/shown.h"
#include "platform/database.h"
#include "platform/prompter.h"

#include <exception>
#include <map>
#include <optional>

namespace dba {

QString WriteInOneTransaction(const std::function<void(platform::Connection&)>& writes)
{
    QString error;
    try {
        if (!DBAConnection)
            throw platform::DbError(QStringLiteral("Operation is not allowed when the object is closed."));
        platform::Connection& c = *DBAConnection;
        // A question met under the database's lock is asked once the writes
        // are undone and the lock is free; then the writes run again, and
        // judge the row as it is by then.
        // Within another transaction the lock stays held: the outermost one
        // asks.
        const bool outermost = !c.InTransaction();
        // Boxes the writes meet are told once, after their last run.
        platform::BoxesKept told;
        for (;;) {
            c.ErrorsClear();
            std::optional<shown::QuestionFirst> question;
            try {
                std::optional<shown::DeferQuestions> defer;
                if (outermost)
                    defer.emplace();
                platform::Transaction tx(c);
                writes(c);
                tx.Commit();
                return QString();
            } catch (const shown::QuestionFirst& q) {
                if (!outermost)
                    throw;
                question = q;
            }
            // The undone writes meet their boxes again when they run again.
            told.Forget();
            shown::Entry* entry = shown::Find(question->table, question->key);
            if (!entry)
                return QStringLiteral("The save failed.");
            const Whose whose = AskWhoseValue(entry, question->column, question->theirs, question->mine);
            if (whose == Whose::Cancel)
                return QString(SaveCancelledText);
            entry->kept.insert(question->column, {question->asked, whose == Whose::Mine});
        }
    } catch (const platform::DbError& e) {
        error = e.description();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    // Told in the user's words, from the refusal or from the database's own
    // text behind it.
    const QString last = DBAConnection ? DBAConnection->LastError() : QString();
    if (IsLockedError(error) || IsLockedError(last))
        return QString(AnotherUserIsWriting);
    if (const QString told = SaveFailureText(error); told != error)
        return told;
    if (const QString told = SaveFailureText(last); told != last)
        return told;
    return error.isEmpty() ? QStringLiteral("The save failed.") : error;
}

bool SaveInOneTransaction(const QString& failure,
                          const std::function<void(platform::Connection&, const Written& written)>& writes)
{
    const quint64 shownBefore = DbMessagesShown();
    const QString error = WriteInOneTransaction([&](platform::Connection& c) {
        writes(c, [&](qint64 rows) {
            if (rows > 0)
                return;
            throw platform::DbError(failure);
        });
    });
    if (error.isEmpty())
        return true;
    // One box: an accessor that met the failure has told it already.
    if (DbMessagesShown() == shownBefore)
        ShowDbError(error);
    return false;
}

bool RemoveNewInOneTransaction(const QString& item, const std::function<void(platform::Connection&)>& deletes)
{
    QString error;
    try {
        if (!DBAConnection)
            throw platform::DbError(QStringLiteral("Operation is not allowed when the object is closed."));
        platform::Connection& c = *DBAConnection;
        c.ErrorsClear();
        platform::Transaction tx(c);
        deletes(c);
        tx.Commit();
        return true;
    } catch (const platform::DbError& e) {
        error = e.description();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    const QString last = DBAConnection ? DBAConnection->LastError() : QString();
    QString cause = RefusalCause(error);
    if (cause == error && !last.isEmpty() && RefusalCause(last) != last)
        cause = RefusalCause(last);
    if (cause.isEmpty())
        cause = QStringLiteral("The database refused the change.");
    ShowDbError(item + QStringLiteral(" could not be removed, so it is still in the database. ") + cause
                + QStringLiteral("\r\n\r\nThe window stays open with what you entered: cancel again to remove it, "
                                 "or save it."));
    return false;
}

} // namespace dba

// ------------------------------------------------------------ what windows show

namespace dba {

namespace {

std::map<quint64, shown::Entry>& entries()
{
    static std::map<quint64, shown::Entry> kept;
    return kept;
}

// A value as the question shows it: long texts shortened, line breaks as blanks.
QString readable(const QString& value)
{
    QString text = value.simplified();
    if (text.isEmpty())
        return QStringLiteral("(empty)");
    constexpr int most = 200;
    if (text.size() > most)
        text = text.left(most) + QStringLiteral("…");
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

ShownRow::ShownRow(shown::Entry entry) : id_(shown::Keep(std::move(entry))) {}

ShownRow::~ShownRow() { reset(); }

ShownRow::ShownRow(ShownRow&& other) noexcept : id_(other.id_) { other.id_ = 0; }

ShownRow& ShownRow::operator=(ShownRow&& other) noexcept
{
    if (this != &other) {
        reset();
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

void ShownRow::reset()
{
    if (id_ != 0)
        shown::Forget(id_);
    id_ = 0;
}

namespace shown {

namespace {
int& deferred()
{
    static int depth = 0;
    return depth;
}
} // namespace

bool QuestionsDeferred() { return deferred() > 0; }
DeferQuestions::DeferQuestions() { ++deferred(); }
DeferQuestions::~DeferQuestions() { --deferred(); }

quint64 Keep(Entry entry)
{
    static quint64 last = 0;
    entries().emplace(++last, std::move(entry));
    return last;
}

void Forget(quint64 id) { entries().erase(id); }

Entry* Kept(quint64 id)
{
    const auto it = entries().find(id);
    return it == entries().end() ? nullptr : &it->second;
}

Entry* Find(const QString& table, const QString& key)
{
    // The newest: a window opened later on the same row showed it later.
    for (auto it = entries().rbegin(); it != entries().rend(); ++it)
        if (it->second.key == key && it->second.table.compare(table, Qt::CaseInsensitive) == 0)
            return &it->second;
    return nullptr;
}

} // namespace shown

Whose AskWhoseValue(const QString& column, const QString& theirs, const QString& mine)
{
    const QString text =
        QStringLiteral("While you were editing this record, another user changed its \"%1\", which you changed "
                       "too.\n\nTheir value: %2\nYour value: %3\n\nDo you want to keep your value?\n\nYes keeps "
                       "yours, No keeps theirs, Cancel saves nothing and leaves what you entered in the window.")
            .arg(column, readable(theirs), readable(mine));
    switch (platform::prompter().MsgBox(text, platform::Buttons::YesNoCancel, platform::Icon::Question,
                                        QStringLiteral("Changed by another user"))) {
    case platform::Answer::Yes:
        return Whose::Mine;
    case platform::Answer::No:
        return Whose::Theirs;
    default:
        return Whose::Cancel;
    }
}

} // namespace dba
