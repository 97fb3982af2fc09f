/*
 * Ties the tree and import menu names to their actions and brings the tree window to the front,
 * refilled on each call.
 */
#include "quality/ui/treeregister.h"

#include "quality/ui/frmControl.h"
#include "quality/ui/frmImport.h"
#include "users/rights.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace vrn_quality {

void ShowQualityTree()
{
    if (!vrn_users::CheckRight(&vrn_users::AccessFlagsType::uQualityTree))
        return;
    FillQSTree();
    frmControl* w = frmControl::instance();
    QWidget* frame = w;
    // Inside an MDI area the form's parent is its QMdiSubWindow, so that frame is activated, shown
    // and raised; otherwise the form itself is.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
        frame = sub;
        sub->mdiArea()->setActiveSubWindow(sub);
    }
    frame->show();
    frame->raise();
}

void RegisterTreeAndImport(vrn_main::Registry& registry)
{
    registry.SetCommand(QStringLiteral("mnu_qstree"), [] { ShowQualityTree(); });
    registry.SetCommand(QStringLiteral("mnu_import"), [] { ImportRecords(QApplication::activeWindow()); });
}

} // namespace vrn_quality
