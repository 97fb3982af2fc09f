// The named accessors of every family, defined once (see data/engine.h).
#define DBA_DEFINE_ACCESSORS
#include "data/records.h"
