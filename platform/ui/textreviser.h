#pragma once
// The text-revision editor: one revision-marked text for editing, its marks
// shown (insertions underlined, deletions struck through) or hidden. It wraps
// the model of platform/revisedtext.h, which keeps the marks.
#include "platform/revisedtext.h"

#include <QWidget>

class QPlainTextEdit;

namespace platform {

class TextReviser : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool TrackRevisions READ TrackRevisions WRITE SetTrackRevisions)

public:
    explicit TextReviser(QWidget* parent = nullptr);

    // True: the user's edits are recorded as revision marks.
    bool TrackRevisions() const { return model_.TrackRevisions; }
    void SetTrackRevisions(bool track) { model_.TrackRevisions = track; }

    // Shows a stored text for editing, its marks visible when `unapproved`.
    // Raises no Change.
    void SetText(const QString& text, bool unapproved);
    // The text to store: with its marks when `unapproved`, else with every
    // mark accepted.
    QString GetText(bool unapproved) const;
    QString GetHTML(const QString& text) const { return RevisedText::GetHTML(text); }
    QString AcceptRevisions(const QString& text) const { return RevisedText::AcceptRevisions(text); }

    // Shows or hides the marks; the text stays as it is.
    bool MarksShown() const { return model_.MarksShown(); }
    void SetMarksShown(bool shown);

    // The editing surface, for focus, fonts and read-only state.
    QPlainTextEdit* Editor() const { return edit_; }

signals:
    // The user edited the text.
    void Change();

private:
    void edited();
    void applyEdit() const;
    void render(qsizetype viewCursor) const;

    // The edits reach the model once the editor has finished its own
    // handling of them; reading the text applies any edit still pending.
    mutable RevisedText model_;
    QPlainTextEdit* edit_;
    mutable QString shown_;                 // the editor's text as last rendered
    mutable std::vector<qsizetype> toView_; // for each editor position, the view position
    mutable bool rendering_ = false;
    mutable bool pending_ = false;
    mutable bool pendingForward_ = false;   // the pending edit deleted forwards
};

} // namespace platform
