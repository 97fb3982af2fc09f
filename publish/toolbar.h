#pragma once
// The toolbar pages shown in the upper frame of every framed page.
#include <QString>

namespace publish {

// The process-specific buttons that lead somewhere.
struct ToolbarFlags {
    bool FlowChart = false;
    bool Chart = false;
    bool AuditHistory = false;
    bool AuditForm = false;
};

// Writes the main toolbar (process ID -1) or the toolbar of a process.
// `pageAddress` is the full path of the page the toolbar belongs to (empty:
// the full-screen and new-window buttons are greyed); `flowChartId` is read
// only when flags.FlowChart is set. False when the page could not be written.
bool GenerateToolBar(const ToolbarFlags& flags, qint32 processId, const QString& pageAddress,
                     qint32 flowChartId);

} // namespace publish
