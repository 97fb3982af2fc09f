#include "pages/gone.h"

#include "data/dba.h"
#include "data/records.h"
#include "pages/documents.h"
#include "publish/formcheck.h"
#include "publish/layout.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <vector>

namespace vrn_pages {

using namespace publish;

namespace {

QSet<qint32> ids(const QString& sql)
{
    QSet<qint32> found;
    const dba::RecordsetPtr rs = dba::DBAConnection->OpenRecordset(sql);
    for (; rs && !rs->Eof(); rs->MoveNext())
        found.insert(rs->Value(0).toInt());
    return found;
}

bool any(const QString& sql)
{
    const dba::RecordsetPtr rs = dba::DBAConnection->OpenRecordset(sql);
    return rs && !rs->Eof();
}

// Rows whose process still exists.
QString ofLiveProcess(const QString& table, const QString& processColumn)
{
    return QStringLiteral("SELECT t.[ID] FROM [%1] t WHERE EXISTS (SELECT 1 FROM [Quality Procedures] p "
                          "WHERE p.[ID]=t.[%2])")
        .arg(table, processColumn);
}

const QString audited = QStringLiteral("[Audit Complete]<>0 AND [Auditor]<>'?' AND EXISTS "
                                       "(SELECT 1 FROM [Quality Procedures] p WHERE p.[ID]=a.[QP ID])");

// A family of pages named by the program: the folder, the name with the item's
// number as its one capture, and the items that have pages.
struct Family {
    QString folder;
    QRegularExpression name;
    const QSet<qint32>* live;
};

void removeFile(const QString& path)
{
    if (QFile::exists(path))
        QFile::remove(path);
}

// The document pages the program wrote carry the generator's mark in their body.
bool isDocumentPage(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.read(64 * 1024).contains("<!--HTML_Document()-->");
}

void removeGoneDocuments()
{
    QSet<QString> published;
    dba::RecordsetPtr rs;
    if (dba::OpenDocuments(rs, QStringLiteral("*"), QString()) > 0)
        for (; !rs->Eof(); rs->MoveNext())
            published.insert(PublishedDocumentPageName(dba::FetchDocuments(rs)));
    const QString folder = GetFileName(DocumentsFolder);
    const QStringList pages = QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files);
    for (const QString& name : pages) {
        // The kept old versions of approved documents stay with the log.
        if (published.contains(name) || name.startsWith(QLatin1String("old_")) || !isDocumentPage(folder + name))
            continue;
        // A document's frame page lies beside it.
        removeFile(folder + name);
        removeFile(folder + QStringLiteral("f_") + name);
    }
}

} // namespace

bool AuditHasResultsPage(qint32 auditId)
{
    return auditId > 0 && any(QStringLiteral("SELECT 1 FROM [Audit] a WHERE a.[ID]=%1 AND ").arg(auditId) + audited);
}

void RemovePagesOfGoneItems()
{
    const QSet<qint32> processes = ids(QStringLiteral("SELECT [ID] FROM [Quality Procedures]"));
    const QSet<qint32> items = ids(ofLiveProcess(QStringLiteral("Audit Checklist"), QStringLiteral("Procedure ID")));
    const QSet<qint32> charts = ids(ofLiveProcess(QStringLiteral("Flow Chart"), QStringLiteral("Procedure ID")));
    const QSet<qint32> results = ids(QStringLiteral("SELECT a.[ID] FROM [Audit] a WHERE ") + audited);
    const QSet<qint32> meetings = ids(QStringLiteral("SELECT [ID] FROM [Meeting]"));
    const QSet<qint32> forms = ids(QStringLiteral("SELECT [ID] FROM [Forms]"));
    const QSet<qint32> documents = ids(QStringLiteral("SELECT [ID] FROM [Documents]"));
    const auto named = [](const char* pattern) {
        return QRegularExpression(QLatin1Char('^') + QLatin1String(pattern) + QLatin1Char('$'));
    };
    const QString base = GetFileName(OutputFolder);
    // Without an output folder there is no site, and nothing must be looked
    // for where the program happens to run.
    if (base.isEmpty())
        return;
    const QString toolbars = GetFileName(ToolbarsFolder);
    const std::vector<Family> families = {
        {base + QStringLiteral("process/"), named(R"(qp(\d+)\.html)"), &processes},
        {base + QStringLiteral("process/"), named(R"(old_(?:f_)?hist(\d+)\.html)"), &processes},
        {toolbars, named(R"(tb_(\d+)\.html)"), &processes},
        {toolbars, named(R"(frame(\d+)a?\.html)"), &processes},
        {base + QStringLiteral("audit/"), named(R"(ac?(\d+)\.html)"), &processes},
        {base + QStringLiteral("charts/"), named(R"(cl(\d+)\.html)"), &processes},
        {base + QStringLiteral("audit/"), named(R"(acp(\d+)\.html)"), &results},
        {base + QStringLiteral("charts/"), named(R"(ch(\d+)\.html)"), &items},
        {toolbars, named(R"(framech(\d+)\.html)"), &items},
        {base + QStringLiteral("fcharts/"), named(R"((?:ch|sl|al)(\d+)\.html)"), &charts},
        {base + QStringLiteral("meetings/"), named(R"(m(\d+)\.html)"), &meetings},
        {toolbars, named(R"(f_m(\d+)\.html)"), &meetings},
        {FormsFolder(), named(R"(formholder(\d+)\.html)"), &forms},
        {FormsFolder(), named(R"(old_(?:f_)?hist(\d+)\.html)"), &forms},
        {base + QStringLiteral("documents/"), named(R"(old_(?:f_)?hist(\d+)\.html)"), &documents},
    };
    for (const Family& family : families) {
        const QStringList files = QDir(family.folder).entryList({QStringLiteral("*.html")}, QDir::Files);
        for (const QString& file : files) {
            const QRegularExpressionMatch m = family.name.match(file);
            if (m.hasMatch() && !family.live->contains(m.captured(1).toInt()))
                removeFile(family.folder + file);
        }
    }
    removeGoneDocuments();
}

} // namespace vrn_pages
