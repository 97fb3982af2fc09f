// The named accessors of every family, defined once (see data/engine.h).
// The family headers must be read here for the first time, with the macro
// below set: read before (by another file of a unity batch), they would have
// declared the accessors only. The build compiles this file on its own.
#ifdef DBA_ENGINE_READ
#error "data/accessors.cpp must be compiled on its own, outside any unity batch"
#endif
#define DBA_DEFINE_ACCESSORS
#include "data/records.h"
