#pragma once
// What the process and document editors share: one window of each kind in
// the main window's document area, closed only through its own closing
// decision, with a status picture and the owners' and links' buttons that
// follow the user's rights.
#include "data/shown.h"
#include "platform/prompter.h"

#include <QString>
#include <QWidget>
#include <array>
#include <exception>

class QLabel;
class QPushButton;

namespace vrn_quality {

class EditorWindow : public QWidget {
    Q_OBJECT
public:
    // Closes the window through the closing decision; false when refused.
    bool Unload();
    // The closing decision; true lets the window close. An error inside it
    // is shown and lets the window close.
    bool QueryUnload();

protected:
    // `where` names the window in error boxes ("Form frmDocument").
    explicit EditorWindow(const QString& where);
    void closeEvent(QCloseEvent* event) override;

    // The decision itself; true lets the window close.
    virtual bool closeDecision() = 0;
    // Saves the placement and writes the debug line of an unload.
    virtual void formUnload() = 0;
    // The window is closing: it stops being the open one of its kind.
    virtual void forget() = 0;

    // Shows status picture 1 (draft), 2 (approved) or 3 (unapproved).
    static void setStatusImage(QLabel* image, int picture);
    // The owners' buttons (Add, Edit, Delete) after the list was filled.
    static void setOwnerButtons(const std::array<QPushButton*, 3>& buttons, bool anyOwner);
    // The links' buttons (Add, Edit, Delete) after the list was filled.
    static void setLinkButtons(const std::array<QPushButton*, 3>& buttons, bool anyLink);
    // Whether the user may add (0), edit (1) or delete (2) owners or links.
    static bool mayChangeOwners(int index);
    static bool mayChangeLinks(int index);

    void showError(const QString& procedure, const std::exception& e) const;
    static void message(const QString& text, platform::Icon icon = platform::Icon::None);

    // The row the window shows was deleted by another user meanwhile: told
    // once, the window staying with what was typed (False); the next close
    // leaves it (True), as the message says.
    bool rowGoneMayClose();

    bool closing_ = false; // the decision has let the close through
    dba::ShownRow shown_;  // the row as the window shows it: a save writes only what the user changed
    bool goneTold_ = false;

private:
    QString where_;
};

} // namespace vrn_quality
