#pragma once
// Attaches the audits to the shell: the process editor's checklist and audit
// history, and the audit commands of the main window.
namespace vrn_main {
class Registry;
}

namespace vrn_audits {

void Register(vrn_main::Registry& registry);

} // namespace vrn_audits
