/*
 * Ties the page builders to the publish steps that the registry knows by name, and opens the
 * published page of a single process in the browser. RegisterPublishSteps hands over functions to
 * be called later, so registering builds no page. The step names serve as keys, so a name changed
 * here must also change wherever a step is asked for.
 */
#include "pages/publishsteps.h"

#include "core/registry.h"
#include "data/records.h"
#include "pages/blocks.h"
#include "pages/documents.h"
#include "pages/gone.h"
#include "pages/indexes.h"
#include "pages/processes.h"
#include "pages/training.h"
#include "pages/updates.h"
#include "publish/formsreg.h"
#include "publish/layout.h"
#include "publish/page.h"

namespace vrn_pages {

void RegisterPublishSteps(vrn_main::Registry& registry)
{
    // The holder pages of the forms register list the form's owners.
    publish::SetOwnershipHtml([](qint32 itemId, int kind) { return HTML_Ownership(itemId, kind); });
    // The name differs from the step "Audit forms" further down only by a capital: this one calls
    // HTML_QPsByRef, while that one writes the forms themselves through PublishAuditForms.
    registry.SetPublishStep(QStringLiteral("Audit Forms"), [] { HTML_QPsByRef(true, true); });
    registry.SetPublishStep(QStringLiteral("Unapproved Quality Processes"), [] { HTML_QPsByRef(false, false); });
    registry.SetPublishStep(QStringLiteral("QP Index"), [] { HTML_QPsByLabel(); });
    registry.SetPublishStep(QStringLiteral("QPs by Quality Standard"), [] { HTML_QPsByQualStd(); });
    registry.SetPublishStep(QStringLiteral("QPs by Category"), [] { HTML_QPIndexByCat(); });
    registry.SetPublishStep(QStringLiteral("QPs by ID"), [] { HTML_QPsByRef(true, false); });
    registry.SetPublishStep(QStringLiteral("Quality Processes"), [] { PublishProcedures(); });
    registry.SetPublishStep(QStringLiteral("Quality Documents"), [] { PublishDocuments(); });
    registry.SetPublishStep(QStringLiteral("Training needs"), [] {
        HTML_TNA(false);
        HTML_TrainingRequirements();
        HTML_TNA(true);
    });
    registry.SetPublishStep(QStringLiteral("Document index"), [] { HTML_DocumentIndex(false); });
    registry.SetPublishStep(QStringLiteral("Quality system updates"), [] { HTML_UpdateSummary(); });
    registry.SetPublishStep(QStringLiteral("Audit forms"), [] { PublishAuditForms(); });
    registry.SetPublishStep(QStringLiteral("Pages of gone items"), [] { RemovePagesOfGoneItems(); });
    registry.SetPublishStep(QStringLiteral("Links to gone items"), [] { FlagLinksToGoneItems(); });
    RegisterPageFamilies();
}

// Does nothing for an ID of 0 or less, or for one without a record. The record is read only to
// make sure the process exists; the address is made from the ID alone.
void ShowPublishedProcess(qint32 processId)
{
    if (processId <= 0)
        return;
    dba::QualityProceduresRecord p;
    p.ID = processId;
    if (!dba::GetQualityProcedures(p))
        return;
    publish::ShowInBrowser(publish::GetFileName(publish::ProcessPage, processId));
}

} // namespace vrn_pages
