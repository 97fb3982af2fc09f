#include "pages/seams.h"

namespace vrn_pages {

namespace {
LinksWriter& links()
{
    static LinksWriter writer;
    return writer;
}
FlowChartWriter& charts()
{
    static FlowChartWriter writer;
    return writer;
}
} // namespace

void InstallLinksWriter(LinksWriter writer)
{
    links() = std::move(writer);
}

QString GetLinksHTML(qint32 itemId, const QString& sourceType, const QString& linkType, const QString& basePath)
{
    return links() ? links()(itemId, sourceType, linkType, basePath) : QString();
}

void InstallFlowChartWriter(FlowChartWriter writer)
{
    charts() = std::move(writer);
}

bool FlowChartsPublished()
{
    return bool(charts());
}

QString EmbeddedFlowChart(qint32 startItemId)
{
    return charts() ? charts()(startItemId) : QString();
}

} // namespace vrn_pages
