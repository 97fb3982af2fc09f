/*
 * Keeps one borrowed notifier for the whole program, null until one is set.
 */
#include "publish/notify.h"

namespace publish {

namespace {
Notifier* installed = nullptr;
}

void SetNotifier(Notifier* notifier) { installed = notifier; }
Notifier* CurrentNotifier() { return installed; }

} // namespace publish
