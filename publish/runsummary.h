#pragma once
// The closing lines of a run's report. A single cause (a bad cell, a folder
// in a page's place, a mail server that does not answer) may spoil many
// pages, each named in the detail above; the summary gives each cause once,
// with what it touched and what repairs it, so the reader knows what to do.
#include <QStringList>

namespace publish {

// The summary of a run's errors and notices: a heading and one line per
// cause, in the order the causes were first met. Lines that name a page
// spoilt by a cause already given are counted under it. Empty when there is
// nothing to repair.
// `outputFolder` is the folder the pages were named below.
QStringList RunSummary(const QStringList& errors, const QStringList& notices, const QString& outputFolder);

} // namespace publish
