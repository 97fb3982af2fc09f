/*
 * Holds one set of hooks for each editor, made at the first call and shared afterwards.
 */
#include "quality/ui/editorhooks.h"

namespace vrn_quality {

ProcessEditorHooks& EditorHooks()
{
    static ProcessEditorHooks hooks;
    return hooks;
}

DocumentEditorHooks& DocumentHooks()
{
    static DocumentEditorHooks hooks;
    return hooks;
}

} // namespace vrn_quality
