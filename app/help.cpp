/*
 * Works out which help address belongs to a window or control. ContextHelpAddress is the main
 * path: TagText finds a tag in the object's own property or the built-in table, GetXMLValue takes
 * the marker out of it, and HelpAddressForMarker turns the marker into a page and section under
 * HelpBaseAddress. A marker that gives no page leads to the start address. Addresses are only
 * returned as text; opening them is up to the caller.
 */
#include "app/help.h"

#include "core/helpers.h"
#include "platform/prompter.h"
#include "platform/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QObject>
#include <QRegularExpression>
#include <QUrl>
#include <QVariant>

#include <cmath>
#include <limits>

namespace vrn_main {

namespace {

// The leading number of a text with its blanks removed; 0 when it does not
// begin with one. False when it does not fit a 32-bit integer.
bool leadingNumber(const QString& text, qint32& out)
{
    // Blanks inside the number go too, so "1 2" is read as 12.
    QString s = text;
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eEdD][+-]?\\d+)?"));
    const QRegularExpressionMatch m = number.match(s);
    // Set before the match so that a text without a number succeeds with 0. ParseHelpMarker relies
    // on this for a marker without a page.
    out = 0;
    if (!m.hasMatch())
        return true;
    QString digits = m.captured(0);
    digits.replace(QLatin1Char('d'), QLatin1Char('e')).replace(QLatin1Char('D'), QLatin1Char('e'));
    bool ok = false;
    const double d = digits.toDouble(&ok);
    // Also catches a number too large for a double, such as 1e999.
    if (!ok)
        return false;
    // Halves go to the even neighbour.
    const double r = std::nearbyint(d);
    // The range is tested before the cast, because converting a double that does not fit is
    // undefined behaviour.
    if (!std::isfinite(r) || r < std::numeric_limits<qint32>::min()
        || r > std::numeric_limits<qint32>::max())
        return false;
    out = qint32(r);
    return true;
}

using Key = QPair<QString, QString>;

// Keyed by window and control name; an empty control name holds the tag of the window itself. The
// table is built on the first call and kept, so the returned reference stays valid.
const QHash<Key, QString>& helpTags()
{
    static const QHash<Key, QString> tags = [] {
        QHash<Key, QString> t;
        const auto window = [&](const char* w, const char* tag) {
            t.insert({QLatin1String(w), QString()}, QLatin1String(tag));
        };
        const auto controls = [&](const char* w, std::initializer_list<const char*> names,
                                  const char* tag) {
            for (const char* n : names)
                t.insert({QLatin1String(w), QLatin1String(n)}, QLatin1String(tag));
        };
        window("frmAction", "<Help>7:51</Help>");
        window("frmAgenda", "<Help>7:51</Help>");
        window("frmApprovalList", "<Help>20:105</Help>");
        controls("frmApprovalList", {"ListView1"}, "<Help>20:105</Help>");
        controls("frmApprovalList", {"ListView2", "Command2", "Command1_4"}, "<Help>20:107</Help>");
        controls("frmApprovalList", {"ListView3", "Command1_5"}, "<Help>20:106</Help>");
        window("frmAttendee", "<Help>7:19</Help>");
        window("frmAuditChk", "<Help>6:68</Help>");
        window("frmAuditCompletion", "<Help>6:68</Help>");
        window("frmAuditIssue", "<Help>6:68</Help>");
        window("frmAuditShd", "<Help>6:15</Help>");
        // This window has entries for some controls but none for itself. Without a tag property,
        // its other controls lead to the start address.
        controls("frmDocument", {"ListView2", "Command3_0", "Command3_1", "Command3_2"},
                 "<Help>5:40</Help>");
        controls("frmDocument", {"ListView1", "Command2_0", "Command2_1", "Command2_2"},
                 "<Help>5:92</Help>");
        window("frmFlow", "<Help>8:28</Help>");
        window("frmForms", "<Help>19:101</Help>");
        window("frmMeeting", "<Help>7:19</Help>");
        window("frmOptions", "<Help>10:95</Help>");
        window("frmOwner", "<Help>5:92</Help>");
        window("frmProcedure", "<Help>5:93</Help>");
        controls("frmProcedure", {"ListView4", "Command5_0", "Command5_1", "Command5_2", "Command5_3"},
                 "<Help>5:41</Help>");
        controls("frmProcedure", {"ListView2", "Command2_0", "Command2_1", "Command2_2"},
                 "<Help>5:92</Help>");
        controls("frmProcedure", {"List1"}, "<Help>5:46</Help>");
        window("frmPurposeItem", "<Help>19:104</Help>");
        window("frmPurposeStandard", "<Help>19:104</Help>");
        window("frmUser", "<Help>10:26</Help>");
        return t;
    }();
    return tags;
}

} // namespace

QString HelpBaseAddress()
{
    // A stored address takes precedence over the help files on disk.
    QString base = platform::GetSetting(platform::AppTitle(), QStringLiteral("Settings"),
                                        QStringLiteral("HelpBaseAddress"))
                       .trimmed();
    if (base.isEmpty()) {
        QString folder = ProgramFolder() + QStringLiteral("/help");
        const QString installed = QDir::cleanPath(QCoreApplication::applicationDirPath()
                                                  + QStringLiteral("/../share/vorn/help"));
        // The installed folder is taken only when it has an index page and the program folder has
        // none. If neither has one, the program folder stays.
        if (!QFileInfo::exists(folder + QStringLiteral("/index.html"))
            && QFileInfo::exists(installed + QStringLiteral("/index.html")))
            folder = installed;
        base = QUrl::fromLocalFile(folder + QLatin1Char('/')).toString();
    }
    // Callers append page names directly, so the slash has to be there.
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base;
}

QString HelpStartAddress()
{
    const QString base = HelpBaseAddress();
    const QUrl url(base);
    // A local folder has no server to choose its first page, so the page is named here. Other
    // addresses are returned as they are.
    if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir())
        return base + QStringLiteral("index.html");
    return base;
}

// For "<Help>5:40</Help>" the search for "<Help" ends at 5 and the closing tag is at 10. The text
// between is ">5:40", and cutting it after the ">" leaves "5:40".
QString GetXMLValue(const QString& name, const QString& text)
{
    const QString opening = QLatin1Char('<') + name;
    const qsizetype open = text.indexOf(opening);
    if (open < 0)
        return {};
    const qsizetype from = open + opening.size();
    const qsizetype close = text.indexOf(QStringLiteral("</") + name + QLatin1Char('>'), from);
    // An opening without its closing tag is reported, whereas a text without the opening quietly
    // gives an empty value.
    if (close < 0) {
        platform::prompter().MsgBox(
            QStringLiteral("Sorry, the following error has occurred in GetXMLValue:\r\n")
                + QStringLiteral("Invalid procedure call or argument"),
            platform::Buttons::OK, platform::Icon::None, QString());
        return {};
    }
    const QString between = text.mid(from, close - from);
    // An opening with attributes gives the same value as the plain one.
    const qsizetype gt = between.indexOf(QLatin1Char('>'));
    return gt < 0 ? between : between.mid(gt + 1);
}

// Without a colon the whole text is the topic and the page becomes 0. If the page does not fit,
// topic is not written, so callers should set it beforehand.
bool ParseHelpMarker(const QString& marker, qint32& page, qint32& topic)
{
    const qsizetype colon = marker.indexOf(QLatin1Char(':'));
    const QString pageText = colon < 0 ? QString() : marker.left(colon);
    const QString topicText = colon < 0 ? marker : marker.mid(colon + 1);
    return leadingNumber(pageText, page) && leadingNumber(topicText, topic);
}

QString HelpAddressForMarker(const QString& marker)
{
    const QString base = HelpBaseAddress();
    qint32 page = 0;
    qint32 topic = 0;
    if (!ParseHelpMarker(marker, page, topic) || page == 0)
        return HelpStartAddress();
    // The marker "5:40" ends as "hlp_5.html#tpc_40" after the base, and "5:0" as the page alone.
    QString address = base + QStringLiteral("hlp_") + QString::number(page) + QStringLiteral(".html");
    if (topic != 0)
        address += QStringLiteral("#tpc_") + QString::number(topic);
    return address;
}

QString HelpTagOf(const QString& windowName, const QString& controlName)
{
    return helpTags().value({windowName, controlName});
}

QStringList AllHelpTags()
{
    // Many keys share a tag, and a hash has no fixed order; removing duplicates and sorting gives
    // the same list each time.
    QStringList tags = helpTags().values();
    tags.removeDuplicates();
    tags.sort();
    return tags;
}

QString TagText(const QObject* object, const QObject* window)
{
    if (!object)
        return {};
    const QVariant own = object->property(TagProperty);
    // A property that is set wins even when its text is empty, which turns the table entry off for
    // that object.
    if (own.isValid())
        return own.toString();
    if (!window || object == window)
        return HelpTagOf(object->objectName());
    return HelpTagOf(window->objectName(), object->objectName());
}

QString ContextHelpAddress(const QObject* window, const QObject* control)
{
    if (!window || !control)
        return HelpStartAddress();
    const QString windowMarker = GetXMLValue(QStringLiteral("Help"), TagText(window, window));
    const QString controlMarker = GetXMLValue(QStringLiteral("Help"), TagText(control, window));
    // The control's marker goes first; the window's serves only controls that have none.
    if (!controlMarker.isEmpty())
        return HelpAddressForMarker(controlMarker);
    // Dialogs that share a topic with their window have a section of their
    // own further down the topic's page.
    static const QHash<QString, QString> ownSections{
        {QStringLiteral("frmAuditChk"), QStringLiteral("checklist-item")},
        {QStringLiteral("frmAuditIssue"), QStringLiteral("audit-issue")},
    };
    const QString address = HelpAddressForMarker(windowMarker);
    const QString section = ownSections.value(window->objectName());
    QUrl url(address);
    // Without a fragment the address is the start address or a whole page, and is left alone. For
    // frmAuditChk, "hlp_6.html#tpc_68" becomes "hlp_6.html#checklist-item".
    if (section.isEmpty() || !url.hasFragment())
        return address;
    url.setFragment(section);
    return url.toString();
}

// Names the index page for a web base too, where HelpStartAddress returns the bare base.
QString HelpIndexAddress() { return HelpBaseAddress() + QStringLiteral("index.html"); }

} // namespace vrn_main
