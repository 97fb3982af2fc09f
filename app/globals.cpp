/*
 * Defines the shared user and settings variables that app/globals.h declares.
 */
#include "app/globals.h"

namespace vrn_main {

QString CurrentUserName;
QString CurrentUserFullName;
dba::SystemSettingsRecord SysSettings;

} // namespace vrn_main
