/*
 * Gives the editor windows one way to close and shared helpers for their buttons, status picture
 * and messages. A close request reaches closeEvent, which asks QueryUnload, and that calls the
 * derived window's closeDecision. Once the close is allowed, closing_ is set, then formUnload and
 * forget run before Qt closes the widget.
 */
#include "quality/ui/editorwindow.h"

#include "core/helpers.h"
#include "core/ui/docwindow.h"
#include "data/dba.h"
#include "platform/prompter.h"
#include "quality/ui/frmProcedure.h"
#include "users/rights.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

namespace vrn_quality {

EditorWindow::EditorWindow(const QString& where) : where_(where) {}

bool EditorWindow::Unload()
{
    vrn_main::UnloadDocumentWindow(this);
    // closeEvent sets closing_ once the decision lets the close through, so the flag tells whether
    // the request was refused.
    return closing_;
}

void EditorWindow::closeEvent(QCloseEvent* event)
{
    if (!closing_ && !QueryUnload()) {
        event->ignore();
        return;
    }
    closing_ = true;
    formUnload();
    forget();
    QWidget::closeEvent(event);
}

bool EditorWindow::QueryUnload()
{
    try {
        return closeDecision();
    } catch (const std::exception& e) {
        showError(QStringLiteral("Form_QueryUnload"), e);
        // Letting the close through keeps an editor whose decision throws from staying open for
        // good.
        return true;
    }
}

void EditorWindow::setStatusImage(QLabel* image, int picture)
{
    image->setPixmap(frmProcedure::StatusIcon(picture).pixmap(16, 16));
    // The picture number is kept on the label, since the pixmap itself does not tell which status
    // it shows.
    image->setProperty("image", picture);
}

bool EditorWindow::mayChangeOwners(int index)
{
    const auto& r = vrn_users::AccessFlags;
    return (index == 0 && r.aOwnership) || (index == 1 && r.eOwnership) || (index == 2 && r.dOwnership);
}

bool EditorWindow::mayChangeLinks(int index)
{
    const auto& r = vrn_users::AccessFlags;
    return (index == 0 && r.aLinks) || (index == 1 && r.eLinks) || (index == 2 && r.dLinks);
}

void EditorWindow::setOwnerButtons(const std::array<QPushButton*, 3>& buttons, bool anyOwner)
{
    buttons[0]->setEnabled(mayChangeOwners(0));
    // Edit and Delete need a listed owner as well as the right; Add needs only the right.
    buttons[1]->setEnabled(anyOwner && mayChangeOwners(1));
    buttons[2]->setEnabled(anyOwner && mayChangeOwners(2));
}

void EditorWindow::setLinkButtons(const std::array<QPushButton*, 3>& buttons, bool anyLink)
{
    buttons[0]->setEnabled(mayChangeLinks(0));
    buttons[1]->setEnabled(anyLink && mayChangeLinks(1));
    buttons[2]->setEnabled(anyLink && mayChangeLinks(2));
}

void EditorWindow::showError(const QString& procedure, const std::exception& e) const
{
    vrn_main::ShowErrorBox(procedure, where_, 0, QString::fromLocal8Bit(e.what()));
}

bool EditorWindow::rowGoneMayClose()
{
    if (goneTold_)
        return true;
    // The flag stays set, so the first call refuses the close and the next one allows it.
    goneTold_ = true;
    dba::ShowDbError(QString(dba::RowGoneText));
    return false;
}

void EditorWindow::message(const QString& text, platform::Icon icon)
{
    platform::prompter().MsgBox(text, platform::Buttons::OK, icon, QString());
}

} // namespace vrn_quality
