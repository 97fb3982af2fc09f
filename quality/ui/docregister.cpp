/*
 * Ties six menu commands, add, edit and delete for documents and for forms, to their functions.
 * Each handler is a lambda that takes nothing and just runs its command when the shell calls for
 * that name.
 */
#include "quality/ui/docregister.h"

#include "quality/ui/documents.h"
#include "quality/ui/frmForms.h"

namespace vrn_quality {

void RegisterDocumentsAndForms(vrn_main::Registry& registry)
{
    registry.SetCommand(QStringLiteral("mnu_adddoc"), [] { AddNewDocument(); });
    registry.SetCommand(QStringLiteral("mnu_editdoc"), [] { EditDocument(); });
    registry.SetCommand(QStringLiteral("mnu_deldoc"), [] { DeleteDocumentCommand(); });
    registry.SetCommand(QStringLiteral("mnu_addform"), [] { NewFormCommand(); });
    registry.SetCommand(QStringLiteral("mnu_editform"), [] { OpenFormCommand(); });
    registry.SetCommand(QStringLiteral("mnu_delform"), [] { DeleteFormCommand(); });
}

} // namespace vrn_quality
