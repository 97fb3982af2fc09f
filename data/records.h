#pragma once
// Every record type and accessor family of the database.
#include "data/actions.h"
#include "data/qualityprocedures.h"
#include "data/systemsettings.h"
#include "data/user.h"
