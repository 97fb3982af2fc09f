// The help site beside the program answers every help marker of the windows:
// each page exists and holds its topic's anchor, the start page and the index
// open, the index links every topic, and no link inside the site is broken.
#include "app/help.h"
#include "platform/settings.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QUrl>

using namespace vrn_main;

namespace {

QString readText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// The id attributes of a page.
QSet<QString> anchorsOf(const QString& path)
{
    static const QRegularExpression id(QStringLiteral("\\sid\\s*=\\s*\"([^\"]+)\""));
    QSet<QString> ids;
    for (const QRegularExpressionMatch& m : id.globalMatch(readText(path)))
        ids.insert(m.captured(1));
    return ids;
}

// Empty when `address` names an existing local file and, with a fragment, an
// element of that id in it; else what is wrong.
QString fault(const QUrl& address)
{
    if (!address.isLocalFile())
        return QStringLiteral("not a local file: ") + address.toString();
    const QString path = address.toLocalFile();
    if (!QFileInfo(path).isFile())
        return QStringLiteral("missing file: ") + path;
    if (address.hasFragment() && !anchorsOf(path).contains(address.fragment()))
        return QStringLiteral("missing anchor: ") + address.toString();
    return {};
}

QString helpFolder() { return QUrl(HelpBaseAddress()).toLocalFile(); }

} // namespace

class TestHelpSite : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // No configured site: the default, the help folder beside the program.
        testsupport::IsolateEnvironment();
        QVERIFY2(QFileInfo(helpFolder()).isDir(), qPrintable(helpFolder()));
    }
    void everyMarker();
    void startAndIndex();
    void indexLinksEveryTopic();
    void noBrokenLinks();
};

void TestHelpSite::everyMarker()
{
    const QStringList tags = AllHelpTags();
    QVERIFY(tags.size() >= 15);
    for (const QString& tag : tags) {
        const QString marker = GetXMLValue(QStringLiteral("Help"), tag);
        const QUrl address(HelpAddressForMarker(marker));
        QVERIFY2(address.fileName().startsWith(QLatin1String("hlp_")), qPrintable(tag));
        QVERIFY2(address.fragment().startsWith(QLatin1String("tpc_")), qPrintable(tag));
        const QString wrong = fault(address);
        QVERIFY2(wrong.isEmpty(), qPrintable(tag + QStringLiteral(": ") + wrong));
    }
}

void TestHelpSite::startAndIndex()
{
    for (const QString& address : {HelpStartAddress(), HelpIndexAddress(),
                                   HelpAddressForMarker(QString()),
                                   ContextHelpAddress(nullptr, nullptr)}) {
        const QString wrong = fault(QUrl(address));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
    // A site on a web server keeps its folder address as the start page.
    platform::SaveSetting(QStringLiteral("VORN"), QStringLiteral("Settings"),
                          QStringLiteral("HelpBaseAddress"),
                          QStringLiteral("https://help.example/vorn"));
    QCOMPARE(HelpStartAddress(), QStringLiteral("https://help.example/vorn/"));
    platform::SaveSetting(QStringLiteral("VORN"), QStringLiteral("Settings"),
                          QStringLiteral("HelpBaseAddress"), QString());
}

void TestHelpSite::indexLinksEveryTopic()
{
    const QString index = readText(helpFolder() + QStringLiteral("/index.html"));
    for (const QString& tag : AllHelpTags()) {
        const QUrl address(HelpAddressForMarker(GetXMLValue(QStringLiteral("Help"), tag)));
        const QString link = QStringLiteral("href=\"") + address.fileName()
                             + QLatin1Char('#') + address.fragment() + QLatin1Char('"');
        QVERIFY2(index.contains(link), qPrintable(link));
    }
}

void TestHelpSite::noBrokenLinks()
{
    static const QRegularExpression ref(
        QStringLiteral("\\s(?:href|src)\\s*=\\s*\"([^\"]*)\""));
    static const QRegularExpression scheme(QStringLiteral("^[a-zA-Z][a-zA-Z0-9+.-]*:"));
    int pages = 0;
    int links = 0;
    QDirIterator it(helpFolder(), {QStringLiteral("*.html"), QStringLiteral("*.css")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString page = it.next();
        ++pages;
        const QUrl here = QUrl::fromLocalFile(page);
        for (const QRegularExpressionMatch& m : ref.globalMatch(readText(page))) {
            const QString target = m.captured(1);
            // Outside addresses are not ours to check; an empty one is a fault.
            if (scheme.match(target).hasMatch())
                continue;
            ++links;
            const QString wrong = target.isEmpty() ? QStringLiteral("empty link")
                                                   : fault(here.resolved(QUrl(target)));
            QVERIFY2(wrong.isEmpty(), qPrintable(page + QStringLiteral(": ") + wrong));
        }
    }
    QVERIFY(pages >= 8);
    QVERIFY(links > 50);
}

QTEST_MAIN(TestHelpSite)
#include "tst_help_site.moc"
