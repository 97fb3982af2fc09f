#include "quality/ui/register.h"

#include "pages/processes.h"
#include "publish/seed.h"
#include "quality/ui/commands.h"
#include "quality/ui/editorhooks.h"

namespace vrn_quality {

void Register(vrn_main::Registry& registry)
{
    registry.SetCommand(QStringLiteral("mnu_addprocess"), [] { NewProcessCommand(); });
    registry.SetCommand(QStringLiteral("mnuDatafrmQualityProcedures"), [] { OpenProcessCommand(); });
    registry.SetCommand(QStringLiteral("mnu_delprocess"), [] { DeleteProcessCommand(); });
    // The preview shows the page of the process as typed; marked texts are
    // rendered from their stored form, so the editor's control is not needed.
    EditorHooks().WriteProcessPage = [](const dba::QualityProceduresRecord& process, const QString& path,
                                        platform::TextReviser*) {
        publish::EnsureOutputLayout();
        vrn_pages::HTML_Procedure(process, path, false);
    };
}

} // namespace vrn_quality
