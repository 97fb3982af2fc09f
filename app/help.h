#pragma once
// Context help: the help pages live on a help site, one page per area of the
// program and an anchor per topic. A window or control names its page and
// topic in a help marker inside its tag text, "<Help>5:93</Help>".
#include <QString>
#include <QStringList>

class QObject;

namespace vrn_main {

// The dynamic property that holds an object's tag text.
inline constexpr char TagProperty[] = "Tag";

// The address of the help site's folder, ending with "/". The settings store
// may name another site ("Settings", "HelpBaseAddress"); otherwise it is the
// help folder beside the program, or the one installed in the program's
// share folder when none lies beside it.
QString HelpBaseAddress();

// The help site's start page. A web server answers the folder's address with
// its index page; a folder on disk would show a bare file listing, so a local
// site starts at its index.html.
QString HelpStartAddress();

// The content of the first element `name` in `text` (after the first ">" of
// what lies between its opening and its closing), exact comparisons; empty
// when there is no opening. An opening without its closing shows a box and
// gives an empty text.
QString GetXMLValue(const QString& name, const QString& text);

// Page and topic of a marker ("5:93"): each the leading number of its part,
// blanks ignored, rounded half to even; a part that does not begin with a
// number is 0. Without a ":" the page is 0 and the topic the whole marker.
// False when a number does not fit a 32-bit integer.
bool ParseHelpMarker(const QString& marker, qint32& page, qint32& topic);

// The address a marker opens: the start page for page 0, else the page, with
// its topic's anchor when the topic is not 0.
QString HelpAddressForMarker(const QString& marker);

// The tag that the windows of the program carry, by the window's objectName
// and, for one of its controls, the control's objectName (an element of a
// control array is named with "_" and its index, "Command1_4"). Empty when
// none is set out.
QString HelpTagOf(const QString& windowName, const QString& controlName = QString());

// Every tag set out for the windows and their controls, for checking that the
// help site answers each of them.
QStringList AllHelpTags();

// The tag text of `object`: its "Tag" property when it has one, else the tag
// set out for it in its window `windowName` (for the window itself, pass its
// own objectName with object == the window).
QString TagText(const QObject* object, const QObject* window);

// The help address for a window and its focused control: the control's
// marker when it has one, else the window's; the start page when either is
// missing.
QString ContextHelpAddress(const QObject* window, const QObject* control);

// Help > Index.
QString HelpIndexAddress();

} // namespace vrn_main
