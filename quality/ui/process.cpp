/*
 * Runs the commands that add, open and delete a quality process. Each command first checks its own
 * access flag and returns silently without it, then gets an [ID] by inserting a row or by asking
 * the user to pick one. Adding and opening read the row for that [ID] and pass it to
 * OpenProcedureForm; deleting asks for confirmation after the pick.
 */
#include "quality/ui/process.h"

#include "core/helpers.h"
#include "core/ui/pickers.h"
#include "data/dba.h"
#include "platform/prompter.h"
#include "quality/processes.h"
#include "quality/ui/commands.h"
#include "quality/ui/frmProcedure.h"
#include "users/rights.h"

#include <exception>

namespace vrn_quality {

namespace {
const QString LineBreak = QStringLiteral("\r\n");
}

void OpenProcedureForm(const dba::QualityProceduresRecord& process, bool isNew)
{
    // A std::exception from loading or filling the editor ends here as a message box, so it does
    // not travel on into the calling command.
    try {
        frmProcedure::load()->Fill(process, isNew);
    } catch (const std::exception& e) {
        platform::prompter().MsgBox(QString::fromLocal8Bit(e.what()), platform::Buttons::OK, platform::Icon::None,
                                    QString());
    }
}

void NewProcessCommand()
{
    if (!vrn_users::AccessFlags.aQualityProcesses)
        return;
    if (!vrn_main::Confirm(QStringLiteral("Add Process"), QStringLiteral("This will add a new process record to the "
                                                                         "database")
                                                              + LineBreak
                                                              + QStringLiteral("Are you sure you want to do this?")))
        return;
    const qint32 id = AddNewProcess(dba::Now());
    if (id == 0)
        return;
    // The row is read back by its new [ID], so the editor starts from the stored values; true
    // marks it as just inserted.
    dba::QualityProceduresRecord p;
    p.ID = id;
    if (dba::GetQualityProcedures(p))
        OpenProcedureForm(p, true);
}

void OpenProcessCommand()
{
    if (!vrn_users::AccessFlags.eQualityProcesses)
        return;
    const qint32 id = vrn_main::GetProcedureID();
    if (id == -1)
        return;
    dba::QualityProceduresRecord p;
    p.ID = id;
    if (dba::GetQualityProcedures(p))
        OpenProcedureForm(p, false);
    else
        platform::prompter().MsgBox(QStringLiteral("Quality Process not found"), platform::Buttons::OK,
                                    platform::Icon::None, QString());
}

void DeleteProcessCommand()
{
    if (!vrn_users::AccessFlags.dQualityProcesses)
        return;
    const qint32 id = vrn_main::GetProcedureID();
    // Stops on 0 as well as on -1, so the question below names a positive [ID].
    if (id <= 0)
        return;
    if (!vrn_main::Confirm(QStringLiteral("Delete Process Record"),
                           QStringLiteral("This will automatically delete Process: %1").arg(id) + LineBreak
                               + QStringLiteral("Are you sure you want to do this")))
        return;
    DeleteProcess(id);
}

} // namespace vrn_quality
