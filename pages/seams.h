#pragma once
// The places where the process and document pages take in blocks that other
// features write: the related-items tables and the embedded flow chart. Until
// such a feature installs its writer, the page goes on without that block.
#include <QString>
#include <functional>

namespace vrn_pages {

// The related-items table of one link type ("P", "D", "S", "R", "F") of a
// process ("P") or document ("D"), addressed relative to `basePath`; empty
// when the item has no link of that type.
using LinksWriter = std::function<QString(qint32 itemId, const QString& sourceType, const QString& linkType,
                                          const QString& basePath)>;
void InstallLinksWriter(LinksWriter writer);
// Empty without an installed writer, so the page says it has no related items.
QString GetLinksHTML(qint32 itemId, const QString& sourceType, const QString& linkType, const QString& basePath);
// The tables of every link type in the pages' order (processes, documents,
// clauses, forms, files); empty when the item has no link.
QString RelatedItemsHTML(qint32 itemId, const QString& sourceType, const QString& basePath);

// The flow chart from its start item, as HTML to embed in the process page;
// the writer also forgets the parts it laid out for an earlier page.
using FlowChartWriter = std::function<QString(qint32 startItemId)>;
void InstallFlowChartWriter(FlowChartWriter writer);
// True when a flow-chart writer is installed: without one the process page
// leaves the chart and its link out.
bool FlowChartsPublished();
QString EmbeddedFlowChart(qint32 startItemId);

} // namespace vrn_pages
