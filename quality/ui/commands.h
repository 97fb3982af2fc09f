#pragma once
// The main window's commands on quality processes.
namespace vrn_quality {

// Edit > Quality Processes > New Process: asks, inserts a draft process with
// its default approvers and opens it as a new item.
void NewProcessCommand();
// Open Process: the process picker, then the editor.
void OpenProcessCommand();
// Delete Process: the process picker, a question, then the row goes.
void DeleteProcessCommand();

} // namespace vrn_quality
