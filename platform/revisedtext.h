#pragma once
// One text with its revision marks: what the text-revision editor edits, what
// the process and document columns store, and what the published pages render.
//
// The stored form is the text itself (an HTML fragment with CR LF line
// breaks) with each inserted run between <!--vorn:ins--> and <!--vorn:/ins-->
// and each deleted run between <!--vorn:del--> and <!--vorn:/del-->. A typed
// "<!--vorn:" that would read as one of those markers is stored as
// <!--vorn:lit--> instead. A text without marks is stored as it is, so every
// text stored before marks existed loads and saves unchanged.
//
// HTML tags, comments, character references, CR LF pairs and surrogate pairs
// are each one unit: a mark begins and ends only between units, so it never
// splits a tag. An edit that would cut one turns the whole old unit into a
// deletion and the whole new one into an insertion.
#include <QString>
#include <vector>

namespace platform {

class RevisedText {
public:
    enum class Mark : quint8 { None, Inserted, Deleted };
    struct Run {
        Mark mark;
        QString text;
    };

    // ---- the stored form
    // Loads a stored text; `showMarks` chooses the view the edits address.
    void SetText(const QString& stored, bool showMarks);
    // The stored form: with its marks, or (`withMarks` false) with every mark
    // accepted.
    QString GetText(bool withMarks) const;
    // The text for a page: each inserted run in an element with id "Insert",
    // hidden at first, each deleted run in an element with id "Delete", so the
    // page opens on the text as it was before the revision. A text without
    // marks comes back as it is.
    static QString GetHTML(const QString& stored);
    // The stored form with every mark accepted: insertions kept as plain text,
    // deletions gone.
    static QString AcceptRevisions(const QString& stored);
    // The stored form as it was last approved: insertions gone, deletions kept
    // as plain text.
    static QString RejectRevisions(const QString& stored);
    // True when the stored text carries at least one mark.
    static bool HasMarks(const QString& stored);

    // ---- editing
    // True: edits are recorded as marks. False: they change the text directly
    // and the marks already there stay.
    bool TrackRevisions = false;
    // True: the view holds the deleted runs too; false: it is the new text.
    bool MarksShown() const { return shown_; }
    void SetMarksShown(bool shown) { shown_ = shown; }

    // The text as the editor shows it, and the same in runs of one mark.
    QString ViewText() const;
    std::vector<Run> ViewRuns() const;

    // The user's edits, at positions of the view (UTF-16 units). `Replace`
    // removes `length` units at `position` and puts `text` there; it returns
    // the view position just after the new text, which for a removal alone is
    // after whatever of the removed range is still shown.
    qsizetype Replace(qsizetype position, qsizetype length, const QString& text);
    qsizetype Insert(qsizetype position, const QString& text) { return Replace(position, 0, text); }
    qsizetype Remove(qsizetype position, qsizetype length) { return Replace(position, length, QString()); }

private:
    void keepUnitsWhole();

    QString text_;             // every character, deleted ones included
    std::vector<Mark> marks_;  // one per character of text_
    bool shown_ = true;
};

} // namespace platform
