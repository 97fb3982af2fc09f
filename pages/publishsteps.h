#pragma once
// The writers of the publish run's steps that this feature's pages belong to.
#include <QtGlobal>
namespace vrn_main {
class Registry;
}

namespace vrn_pages {

void RegisterPublishSteps(vrn_main::Registry& registry);

// "Quality Process as Web Page": the last published page of a picked process.
void ShowPublishedProcess(qint32 processId);

} // namespace vrn_pages
