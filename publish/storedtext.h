#pragma once
// Which stored texts are plain text and which are HTML that users type, in
// one place: the page generators put a stored text into a page through
// StoredText(), which looks its column up here. A column not listed is plain.
#include "publish/html.h"

#include <QString>
#include <span>

namespace publish {

enum class TextKind { Plain, Rich };

struct TextColumn {
    const char* table;
    const char* column;
    TextKind kind;
};

// Every stored text column that reaches a page as more than a one-line value.
std::span<const TextColumn> TextColumns();
TextKind KindOf(QStringView table, QStringView column);

// The stored text of [table].[column] ready for a page. Plain text is
// escaped, its line breaks (CR LF or LF) become "<BR>". Rich text goes through
// the sanitizer with its line breaks kept as CR LF, for HTML_FormatText or the
// generator's own handling of them.
QString StoredHtml(QStringView table, QStringView column, const QString& value);

// The same for a place where only inline elements are valid, inside a link or
// a heading: rich text keeps only its inline elements (see
// SanitizeInlineHtml).
QString StoredInlineHtml(QStringView table, QStringView column, const QString& value);

// Plain text escaped with its line breaks as "<BR>".
QString PlainLines(const QString& text);

} // namespace publish
