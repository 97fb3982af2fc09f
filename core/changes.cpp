/*
 * Keeps the one installed change listener and passes each noted change to it; without a listener,
 * notes are dropped.
 */
#include "core/changes.h"

namespace vrn_main {

namespace {
ChangeListener& listener()
{
    static ChangeListener l;
    return l;
}
} // namespace

void NoteChange(Change kind, qint32 itemId)
{
    if (const ChangeListener& l = listener())
        l(kind, itemId);
}

void SetChangeListener(ChangeListener l)
{
    listener() = std::move(l);
}

} // namespace vrn_main
