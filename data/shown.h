#pragma once
// What an editor window showed of the row it edits. The database is shared:
// while a window is open another user may change the same row. A save is
// therefore judged against what its window showed, not against the row as it
// is at O.K.: every save of a row that a window shows writes only the columns
// whose value differs from what the window showed (the user's changes), keeps
// another writer's value where the user changed nothing, and asks the user
// whose value to keep where both changed one column. The engine does this
// for every write of the row (data/engine.h), so no editor does it alone.
#include <QHash>
#include <QLatin1StringView>
#include <QString>

#include <functional>
#include <utility>

namespace dba {

// Kept for as long as the window is open: the values it showed, forgotten
// when this goes. Empty (kept() false) until a row is kept in it.
namespace shown {
struct Entry;
}

class ShownRow {
public:
    ShownRow() = default;
    // Keeps the row as `entry` gives it.
    explicit ShownRow(shown::Entry entry);
    ~ShownRow();
    ShownRow(ShownRow&& other) noexcept;
    ShownRow& operator=(ShownRow&& other) noexcept;
    ShownRow(const ShownRow&) = delete;
    ShownRow& operator=(const ShownRow&) = delete;

    bool kept() const { return id_ != 0; }
    // Forgets what was shown: the row's next write is judged as before.
    void reset();
    // How the window shows `column`, for the question of whose value to
    // keep: the label of its field ("Due Date"), and its value as the field
    // shows it, made from the value in plain words (a date "2026-12-24", a
    // linked record's number). Nothing while no row is kept.
    const ShownRow& ShowAs(const QString& column, const QString& label,
                           std::function<QString(const QString& plain)> value = {}) const;

private:
    quint64 id_ = 0;
};

namespace shown {

// One row as a window showed it: its table, the condition that selects it
// by its key, and the stored form (an SQL literal) of each column it shows.
struct Entry {
    QString table;
    QString key;
    QHash<QString, QString> values;
    // The user's answers, by column: what was asked ("theirs|mine" as
    // stored) and whether the user kept their own value. The same question
    // within the window's saves is asked once.
    QHash<QString, std::pair<QString, bool>> kept;
    // How the window shows a column (ShownRow::ShowAs); one not named here
    // is asked about by its name, with its value in plain words.
    struct As {
        QString label;
        std::function<QString(const QString& plain)> value;
    };
    QHash<QString, As> as = {};
};

// A question a save's transaction met: no box waits while the database is
// held for the transaction. WriteInOneTransaction undoes the writes, asks
// with the database free, keeps the answer in the row's entry and runs the
// writes again; a column changed once more meanwhile is asked again.
struct QuestionFirst {
    QString table;
    QString key;
    QString column;
    QString asked;  // "theirs|mine" as stored, as in Entry::kept
    QString theirs; // the values as the user reads them
    QString mine;
};

// True while the outermost transaction is one of WriteInOneTransaction's:
// UpdateChangedText then throws QuestionFirst in place of asking.
bool QuestionsDeferred();
class DeferQuestions {
public:
    DeferQuestions();
    ~DeferQuestions();
    DeferQuestions(const DeferQuestions&) = delete;
    DeferQuestions& operator=(const DeferQuestions&) = delete;
};

// Keeps an entry; its number, for Forget.
quint64 Keep(Entry entry);
void Forget(quint64 id);
// The entry kept under `id`, or null.
Entry* Kept(quint64 id);
// The newest entry of the row, or null when no window shows it.
Entry* Find(const QString& table, const QString& key);

} // namespace shown

// Whose value a save keeps in a column that the user and another writer both
// changed; Cancel saves nothing.
enum class Whose { Mine, Theirs, Cancel };

// Asks the user, in plain words, whose value to keep in `column`; the values
// as the user reads them.
Whose AskWhoseValue(const QString& column, const QString& theirs, const QString& mine);
// The same in the words of the window that shows the row (`shown`, or null):
// the field's label and the values as it shows them.
Whose AskWhoseValue(const shown::Entry* shown, const QString& column, const QString& theirs, const QString& mine);

// Told when the user cancelled such a question: the window keeps the typing.
inline constexpr QLatin1StringView SaveCancelledText{
    "Nothing was saved. What you entered is still there, to be saved again."};

} // namespace dba
