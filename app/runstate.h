#pragma once
// One reset for the state of a run, in every layer.
namespace vrn_main {

// Puts the run's state back to its defaults: no signed-in user and no rights,
// an empty settings row, the start-up flags and switches off, no republish
// flag, no publish run. Services and registered features stay as installed
// (ResetServices, Features().Clear()).
void ResetRunState();

} // namespace vrn_main
