#include "platform/textfolding.h"

#include <QChar>
#include <sqlite3.h>
#include <vector>

namespace platform {

namespace {

// Reads one character of UTF-8 at s[i] and moves i past it. A malformed byte
// reads as U+FFFD and is passed alone, so every text decodes to one sequence.
char32_t readUtf8(const unsigned char* s, int n, int& i)
{
    const unsigned char b = s[i++];
    if (b < 0x80)
        return b;
    int more = 0;
    char32_t c = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        more = 1;
        c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        more = 2;
        c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        more = 3;
        c = b & 0x07;
    } else {
        return 0xFFFD;
    }
    if (i + more > n)
        return 0xFFFD;
    for (int k = 0; k < more; ++k)
        if ((s[i + k] & 0xC0) != 0x80)
            return 0xFFFD;
    for (int k = 0; k < more; ++k)
        c = (c << 6) | (s[i + k] & 0x3F);
    i += more;
    return c;
}

// ASCII folds as SQLite's NOCASE does (to lower case); every other letter by
// Qt's Unicode case folding, one code point to one.
char32_t fold(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
    return QChar::toCaseFolded(c);
}

char32_t readFolded(const unsigned char* s, int n, int& i) { return fold(readUtf8(s, n, i)); }

int compareFolded(void*, int n1, const void* p1, int n2, const void* p2)
{
    const auto* a = static_cast<const unsigned char*>(p1);
    const auto* b = static_cast<const unsigned char*>(p2);
    int i = 0;
    int j = 0;
    while (i < n1 && j < n2) {
        const char32_t ca = readFolded(a, n1, i);
        const char32_t cb = readFolded(b, n2, j);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // A text that is the start of the other sorts first.
    return (i < n1) - (j < n2);
}

// One step of a LIKE pattern: a character to match, or a wildcard.
struct PatternItem {
    enum Kind { Char, One, Any } kind;
    char32_t c;
};

bool matchFolded(const std::vector<PatternItem>& pattern, const std::vector<char32_t>& text)
{
    // Greedy match that, on a mismatch, lets the last "%" take one more character.
    std::size_t p = 0;
    std::size_t t = 0;
    std::size_t anyAt = pattern.size(); // the last "%" seen, none yet
    std::size_t anyText = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p].kind == PatternItem::Any) {
            anyAt = p++;
            anyText = t;
            continue;
        }
        if (p < pattern.size()
            && (pattern[p].kind == PatternItem::One || pattern[p].c == text[t])) {
            ++p;
            ++t;
            continue;
        }
        if (anyAt == pattern.size())
            return false;
        p = anyAt + 1;
        t = ++anyText;
    }
    while (p < pattern.size() && pattern[p].kind == PatternItem::Any)
        ++p;
    return p == pattern.size();
}

const unsigned char* textArgument(sqlite3_context* ctx, sqlite3_value* v, int& bytes)
{
    const unsigned char* s = sqlite3_value_text(v);
    if (!s) {
        sqlite3_result_error_nomem(ctx);
        return nullptr;
    }
    bytes = sqlite3_value_bytes(v);
    return s;
}

// like(pattern, text [, escape]): the result is Null when any argument is Null.
void likeFolded(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    for (int k = 0; k < argc; ++k)
        if (sqlite3_value_type(argv[k]) == SQLITE_NULL)
            return;
    int np = 0;
    const unsigned char* pat = textArgument(ctx, argv[0], np);
    if (!pat)
        return;
    if (np > sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
        sqlite3_result_error(ctx, "LIKE or GLOB pattern too complex", -1);
        return;
    }
    int nt = 0;
    const unsigned char* txt = textArgument(ctx, argv[1], nt);
    if (!txt)
        return;

    bool hasEscape = false;
    char32_t escape = 0;
    if (argc == 3) {
        int ne = 0;
        const unsigned char* e = textArgument(ctx, argv[2], ne);
        if (!e)
            return;
        int k = 0;
        if (ne > 0)
            escape = readUtf8(e, ne, k);
        if (ne == 0 || k != ne) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        hasEscape = true;
    }

    thread_local std::vector<PatternItem> pattern;
    thread_local std::vector<char32_t> text;
    pattern.clear();
    text.clear();
    for (int i = 0; i < np;) {
        const char32_t c = readUtf8(pat, np, i);
        if (hasEscape && c == escape) {
            if (i >= np) {
                // An escape with nothing after it matches nothing.
                sqlite3_result_int(ctx, 0);
                return;
            }
            pattern.push_back({PatternItem::Char, readFolded(pat, np, i)});
        } else if (c == U'%') {
            if (pattern.empty() || pattern.back().kind != PatternItem::Any)
                pattern.push_back({PatternItem::Any, 0});
        } else if (c == U'_') {
            pattern.push_back({PatternItem::One, 0});
        } else {
            pattern.push_back({PatternItem::Char, fold(c)});
        }
    }
    for (int i = 0; i < nt;)
        text.push_back(readFolded(txt, nt, i));
    sqlite3_result_int(ctx, matchFolded(pattern, text) ? 1 : 0);
}

} // namespace

QString InstallTextFolding(sqlite3* db)
{
    if (!db)
        return QStringLiteral("No SQLite connection.");
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    if (sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, nullptr, compareFolded, nullptr)
            != SQLITE_OK
        || sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeFolded, nullptr, nullptr,
                                      nullptr) != SQLITE_OK
        || sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeFolded, nullptr, nullptr,
                                      nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(db));
    return {};
}

} // namespace platform
