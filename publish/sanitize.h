#pragma once
// The HTML that users type into the texts meant as HTML (process and document
// bodies, agenda items) made safe for a page: parsed as a browser would parse
// it and rebuilt from an allow-list of formatting elements and harmless
// attributes. Scripts, event attributes, names and ids, styles that place an
// element, the elements that embed, submit or restyle, and addresses that
// run code or reach another machine other than on the web are dropped. A
// link or image keeps an address that is relative to the page, or on a web
// server ("http:", "https:"; a link's "mailto:" too): texts show pictures
// from the intranet's servers. One that names no scheme ("//host/x", also
// with back-slashes) or "file:" goes: on a page read from a file share it
// would be fetched from another machine with the reader's credentials.
//
// The result is stable: cleaning it again gives it back unchanged. Texts of
// any size and shape are cleaned in time linear in their size, into a text
// at most a few times as long. Text is never dropped for size or depth: deep
// down, elements that only set the look of their text give up their tags
// first, so that tables, lists and links below them keep theirs, and a
// formatting element that only repeats the look of the one around it gives
// up its tags.
#include <QString>

namespace publish {

// The text as safe HTML. Text content is kept, line breaks as CR LF; an
// element not on the list gives up its tags but keeps its content (a FORM's
// among them), unless it is one that only ever holds code or embeds (SCRIPT,
// STYLE, IFRAME, OBJECT, ...) or a control whose own text is not shown as
// text (INPUT, SELECT, TEXTAREA, BUTTON), which goes whole. What a browser
// shows of the result is what it shows of the typed text, less these. The
// revision markers of the stored form (<!--vorn:ins--> and the rest, as
// typed) are kept so that the marks can be rendered after the text was made
// safe; every other comment goes. Control characters other than tab, LF and
// CR go. Where the parser would work beyond its budget on the text (a fixed
// amount of memory, and a few bytes for each character), the rest of it is
// shown as plain paragraphs, every word kept that a browser shows, struck
// text struck, and `shownPlain` (where given) is set: the caller names the
// item once in the run's messages.
QString SanitizeHtml(const QString& html, bool* shownPlain = nullptr);

// The same, keeping only the elements that may stand inside a link or a
// heading (B, I, FONT, SPAN, BR, IMG and the like); blocks, lists, tables and
// links give up their tags and keep their text.
QString SanitizeInlineHtml(const QString& html, bool* shownPlain = nullptr);

// What a reader sees of the HTML, as one line: tags gone, a line break as a
// blank, character references read. For lists and captions that cannot show
// markup.
QString HtmlToPlainLine(const QString& html);

// The work of the cleanings on this thread so far, counted (for tests that
// judge how it grows with the text): the memory the parser took in all, and
// in its largest reading (what it holds at once at most: one reading is
// freed before the next), and the characters it was given, retries and
// plain paragraphs among them.
struct CleaningCounts {
    quint64 parserMemory = 0;
    size_t largestParse = 0;
    quint64 charactersParsed = 0;
};
CleaningCounts& ThisThreadsCleaning();

} // namespace publish
