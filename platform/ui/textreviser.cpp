#include "platform/ui/textreviser.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

namespace platform {

namespace {

// Knows whether the key being handled deletes forwards, so that the cursor
// can step over what such a key turned into a shown deletion.
class ReviserEdit : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    bool forwardDelete = false;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        forwardDelete = e->matches(QKeySequence::Delete) || e->matches(QKeySequence::DeleteEndOfWord)
                        || e->matches(QKeySequence::DeleteEndOfLine);
        QPlainTextEdit::keyPressEvent(e);
        forwardDelete = false;
    }
};

QTextCharFormat formatOf(RevisedText::Mark mark)
{
    QTextCharFormat f;
    switch (mark) {
    case RevisedText::Mark::None: break;
    case RevisedText::Mark::Inserted:
        f.setForeground(QColor(0x1a, 0x6a, 0x1a));
        f.setFontUnderline(true);
        break;
    case RevisedText::Mark::Deleted:
        f.setForeground(QColor(0xb0, 0x18, 0x18));
        f.setFontStrikeOut(true);
        break;
    }
    return f;
}

// A line break of the editor (paragraph or line separator) is CR LF in the text.
QString storedBreaks(const QString& typed)
{
    QString out;
    out.reserve(typed.size());
    for (const QChar c : typed) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == QLatin1Char('\n'))
            out += QStringLiteral("\r\n");
        else
            out += c;
    }
    return out;
}

} // namespace

TextReviser::TextReviser(QWidget* parent)
    : QWidget(parent), edit_(new ReviserEdit(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit_);
    setFocusProxy(edit_);
    // An undo would bypass the marks; the model is the only history.
    edit_->setUndoRedoEnabled(false);
    toView_.push_back(0);
    connect(edit_->document(), &QTextDocument::contentsChanged, this, &TextReviser::edited);
}

void TextReviser::SetText(const QString& text, bool unapproved)
{
    pending_ = false;
    model_.SetText(text, unapproved);
    render(0);
}

QString TextReviser::GetText(bool unapproved) const
{
    applyEdit();
    return model_.GetText(unapproved);
}

void TextReviser::SetMarksShown(bool shown)
{
    applyEdit();
    model_.SetMarksShown(shown);
    render(0);
}

void TextReviser::edited()
{
    if (rendering_)
        return;
    pendingForward_ = pendingForward_ || static_cast<ReviserEdit*>(edit_)->forwardDelete;
    if (pending_)
        return;
    pending_ = true;
    QMetaObject::invokeMethod(this, [this] { applyEdit(); }, Qt::QueuedConnection);
}

// Hands what changed in the editor since it was last rendered to the model as
// one replacement, then shows the model's view again with its marks.
void TextReviser::applyEdit() const
{
    if (!pending_)
        return;
    pending_ = false;
    const bool forward = pendingForward_;
    pendingForward_ = false;

    const QString now = edit_->document()->toRawText();
    if (now == shown_)
        return;
    const qsizetype oldSize = shown_.size();
    const qsizetype newSize = now.size();
    const qsizetype common = std::min(oldSize, newSize);
    // Where the text repeats itself the cursor tells which copy changed: the
    // change ends where the editor left its cursor.
    const qsizetype cursor = std::clamp<qsizetype>(edit_->textCursor().position(), 0, newSize);
    qsizetype suffix = 0;
    while (suffix < common && shown_[oldSize - 1 - suffix] == now[newSize - 1 - suffix])
        ++suffix;
    suffix = std::min(suffix, newSize - cursor);
    qsizetype prefix = 0;
    while (prefix < common - suffix && shown_[prefix] == now[prefix])
        ++prefix;

    qsizetype from = toView_[size_t(prefix)];
    qsizetype to = toView_[size_t(oldSize - suffix)];
    const QString typed = storedBreaks(now.mid(prefix, newSize - suffix - prefix));
    const QString before = model_.GetText(true);
    if (model_.TrackRevisions && !model_.MarksShown()) {
        // A tracked edit shows its marks at once, a deletion struck through
        // as well: the view changes to the one with the deleted runs.
        model_.SetMarksShown(true);
        const std::vector<RevisedText::Run> runs = model_.ViewRuns();
        const auto shownAt = [&runs](qsizetype hidden) {
            qsizetype seen = 0;
            qsizetype at = 0;
            for (const RevisedText::Run& run : runs) {
                const qsizetype n = run.text.size();
                if (run.mark != RevisedText::Mark::Deleted) {
                    if (hidden <= seen + n)
                        return at + (hidden - seen);
                    seen += n;
                }
                at += n;
            }
            return at;
        };
        to = shownAt(to);
        from = std::min(shownAt(from), to);
    }
    const qsizetype after = model_.Replace(from, to - from, typed);
    render(typed.isEmpty() && !forward ? from : after);
    if (model_.GetText(true) != before)
        emit const_cast<TextReviser*>(this)->Change();
}

void TextReviser::render(qsizetype viewCursor) const
{
    rendering_ = true;
    const int scrolled = edit_->verticalScrollBar()->value();
    QTextDocument* doc = edit_->document();
    QTextCursor c(doc);
    c.beginEditBlock();
    c.select(QTextCursor::Document);
    c.removeSelectedText();
    c.setCharFormat(QTextCharFormat());
    toView_.clear();
    qsizetype view = 0;
    for (const RevisedText::Run& run : model_.ViewRuns()) {
        QString piece;
        piece.reserve(run.text.size());
        for (qsizetype i = 0; i < run.text.size(); ++i) {
            toView_.push_back(view + i);
            const QChar ch = run.text[i];
            if (ch == QLatin1Char('\r')) {
                piece += QLatin1Char('\n');
                if (i + 1 < run.text.size() && run.text[i + 1] == QLatin1Char('\n'))
                    ++i;
            } else {
                piece += ch;
            }
        }
        view += run.text.size();
        c.insertText(piece, formatOf(run.mark));
    }
    toView_.push_back(view);
    c.endEditBlock();
    shown_ = doc->toRawText();

    // The editor position of the view position: the first one at or after it.
    const auto at = std::lower_bound(toView_.begin(), toView_.end(), viewCursor);
    QTextCursor place(doc);
    place.setPosition(int(std::min<qsizetype>(at - toView_.begin(), shown_.size())));
    place.setCharFormat(QTextCharFormat());
    edit_->setTextCursor(place);
    edit_->setCurrentCharFormat(QTextCharFormat());
    edit_->verticalScrollBar()->setValue(scrolled);
    rendering_ = false;
}

} // namespace platform
