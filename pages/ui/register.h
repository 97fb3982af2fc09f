#pragma once
// Plugs the process, document and amendment-log pages into the shell.
namespace vrn_main {
class Registry;
}

namespace vrn_pages {

void Register(vrn_main::Registry& registry);

} // namespace vrn_pages
