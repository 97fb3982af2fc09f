/*
 * Keeps a writer function for the related-items tables and one for the flow chart; until one is
 * installed, the calls that use it return an empty string.
 */
#include "pages/seams.h"

namespace vrn_pages {

namespace {
// A static inside a function is built on first use, so installing a writer does not depend on
// start-up order.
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

QString RelatedItemsHTML(qint32 itemId, const QString& sourceType, const QString& basePath)
{
    QString tables;
    for (const char* type : {"P", "D", "S", "R", "F"})
        tables += GetLinksHTML(itemId, sourceType, QString::fromLatin1(type), basePath);
    return tables;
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
