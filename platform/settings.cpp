#include "platform/settings.h"
#include "platform/prompter.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
QString storeKey(const QString& section, const QString& key)
{
    return section + QLatin1Char('/') + key;
}

// What this run has learnt about the store: the files it cannot write (told
// once each), the values kept in memory instead, and what the user was told.
struct StoreState {
    QSet<QString> unwritable;
    QHash<QString, QString> unsaved; // file + '|' + section/key -> value
    QStringList told;
};

StoreState& state()
{
    static StoreState s;
    return s;
}

QString memoryKey(const QString& file, const QString& section, const QString& key)
{
    return file + QLatin1Char('|') + storeKey(section, key);
}

void tell(const QString& text)
{
    state().told << text;
    prompter().MsgBox(text, Buttons::OK, Icon::Exclamation, AppTitle());
}

QString lowerErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)).toLower(); }

// What stands at a path, as the user is told it: "a folder", "a FIFO (named
// pipe)", "a link to a device", "a link to nothing".
QString standing(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    const bool link = ::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode);
    if (link && ::stat(name.constData(), &st) != 0)
        return QStringLiteral("a link to nothing");
    const QString kind = S_ISREG(st.st_mode)                          ? QStringLiteral("a file")
                         : S_ISDIR(st.st_mode)                        ? QStringLiteral("a folder")
                         : S_ISFIFO(st.st_mode)                       ? QStringLiteral("a FIFO (named pipe)")
                         : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? QStringLiteral("a device")
                         : S_ISSOCK(st.st_mode)                       ? QStringLiteral("a socket")
                                                                      : QStringLiteral("no regular file");
    return link ? QStringLiteral("a link to ") + kind : kind;
}

QString notAFile(const QString& path) { return QStringLiteral("it is %1, not a file").arg(standing(path)); }

// The most of the file that is read: a settings file is a few kilobytes, and
// a larger one must not hold the program up or fill its memory.
constexpr qint64 StoreBound = 8 * 1024 * 1024;

// The store's file as read: its bytes, or why it cannot be read. It is
// opened without waiting (on a FIFO) and only as a regular file (never a
// device or socket), and read up to the bound.
struct StoreFile {
    QByteArray bytes;
    QString problem;
    // Something else than a regular file stands in its place.
    bool notAFile = false;
};

StoreFile readStore(const QString& file)
{
    StoreFile out;
    const QByteArray path = QFile::encodeName(file);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0) {
        // None there (nor the folder): no value is set.
        if (errno != ENOENT && errno != ENOTDIR)
            out.problem = lowerErrorText(errno);
        return out;
    }
    if (!S_ISREG(st.st_mode)) {
        out.notAFile = true;
        out.problem = notAFile(file);
        return out;
    }
    const QString tooLarge = QStringLiteral("it is larger than %1 MB").arg(StoreBound / (1024 * 1024));
    if (st.st_size > StoreBound) {
        out.problem = tooLarge;
        return out;
    }
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        out.problem = lowerErrorText(errno);
        return out;
    }
    // What was opened, should something else have taken the file's place.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        out.notAFile = true;
        out.problem = notAFile(file);
        return out;
    }
    QByteArray bytes(qsizetype(std::min<qint64>(st.st_size, StoreBound) + 1), Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        if (got == bytes.size() && bytes.size() <= StoreBound)
            bytes.resize(std::min<qsizetype>(2 * bytes.size(), StoreBound + 1));
        if (got == bytes.size())
            break;
        const ssize_t n = ::read(fd, bytes.data() + got, std::size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            out.problem = lowerErrorText(errno);
            break;
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    bytes.truncate(got);
    if (out.problem.isEmpty() && got > StoreBound)
        out.problem = tooLarge;
    else if (out.problem.isEmpty() && bytes.contains('\0'))
        // Bytes that are no UTF-8 (a hand edit in another encoding) read
        // as replacement characters, and stay as they are when the store
        // writes; a NUL byte is no text at all.
        out.problem = QStringLiteral("it is no text file");
    else if (out.problem.isEmpty())
        out.bytes = bytes;
    return out;
}

// Why the store's file cannot be written, in plain words; empty when it can.
QString whyNotWritable(const QString& file)
{
    const QFileInfo info(file);
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return QStringLiteral("the folder %1 cannot be created").arg(QDir::toNativeSeparators(folder));
    const QByteArray path = QFile::encodeName(file);
    struct stat st {};
    if (::stat(path.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return notAFile(file);
        const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return lowerErrorText(errno);
        ::close(fd);
        return {};
    }
    QTemporaryFile probe(folder + QStringLiteral("/XXXXXX.probe"));
    if (!probe.open())
        return QStringLiteral("nothing can be written in the folder %1 (%2)")
            .arg(QDir::toNativeSeparators(folder), probe.errorString().toLower());
    return {};
}

void reportUnwritable(const QString& file, const QString& reason)
{
    if (state().unwritable.contains(file))
        return;
    state().unwritable.insert(file);
    tell(QStringLiteral("VORN cannot save its settings in %1: %2. Settings changed from now on "
                        "are kept only until VORN ends.")
             .arg(QDir::toNativeSeparators(file), reason));
}

// A file that cannot be read is told once, like one that cannot be written;
// the program goes on with its defaults and keeps what it sets in memory.
void reportUnreadable(const QString& file, const QString& reason)
{
    if (state().unwritable.contains(file))
        return;
    state().unwritable.insert(file);
    tell(QStringLiteral("VORN cannot read its settings file %1: %2. VORN goes on with its default settings, "
                        "and settings changed from now on are kept only until VORN ends.")
             .arg(QDir::toNativeSeparators(file), reason));
}

// The lock of the store's file, held while the file is written, so that two
// instances of the program never write it at once. The lock file is opened
// only as a regular file of its own (never through a link, never a FIFO or
// device), and removed when the lock is let go.
class StoreLock {
public:
    StoreLock() = default;
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    ~StoreLock()
    {
        if (fd_ < 0)
            return;
        ::unlink(path_.constData());
        ::close(fd_);
    }

    // Empty when taken; else why not. Another instance is waited for up to
    // a few seconds.
    QString Take(const QString& lockFile)
    {
        path_ = QFile::encodeName(lockFile);
        const QString name = QDir::toNativeSeparators(lockFile);
        const QDeadlineTimer patience(5000);
        for (;;) {
            const QString notALock = QStringLiteral("its lock file %1 is %2, not a file");
            struct stat st {};
            if (::lstat(path_.constData(), &st) == 0 && !S_ISREG(st.st_mode))
                return notALock.arg(name, standing(lockFile));
            const int fd = ::open(path_.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                                  0600);
            if (fd < 0)
                return QStringLiteral("its lock file %1 cannot be opened (%2)").arg(name, lowerErrorText(errno));
            struct stat opened {};
            if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
                ::close(fd);
                return notALock.arg(name, standing(lockFile));
            }
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                // The lock counts only on the file still at the path: one
                // that its holder removed meanwhile locks nothing.
                struct stat now {};
                if (::stat(path_.constData(), &now) == 0 && now.st_dev == opened.st_dev && now.st_ino == opened.st_ino) {
                    fd_ = fd;
                    return {};
                }
                ::close(fd);
                continue;
            }
            const int error = errno;
            ::close(fd);
            if (error != EWOULDBLOCK && error != EINTR)
                return QStringLiteral("its lock file %1 cannot be locked (%2)").arg(name, lowerErrorText(error));
            if (patience.hasExpired())
                return QStringLiteral("its lock file %1 is held by another program").arg(name);
            ::usleep(10000);
        }
    }

private:
    QByteArray path_;
    int fd_ = -1;
};

// A section or value name as the file writes it: "%20" for a blank,
// "%XX" and "%UXXXX" for other characters, "\\" for "/". Names written by
// hand with plain blanks or letters read as well.
QString unescapedName(const QString& name)
{
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        bool ok = false;
        if (c == u'%' && i + 5 < name.size() && name.at(i + 1) == u'U') {
            const ushort u = name.sliced(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(u);
                i += 5;
                continue;
            }
        }
        if (c == u'%' && i + 2 < name.size()) {
            const ushort b = name.sliced(i + 1, 2).toUShort(&ok, 16);
            if (ok) {
                out += QChar(b);
                i += 2;
                continue;
            }
        }
        out += c == u'\\' ? QChar(u'/') : c;
    }
    return out;
}

QByteArray escapedName(const QString& name)
{
    QByteArray out;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-'
            || u == '.')
            out += char(u);
        else if (u == '/')
            out += '\\';
        else if (u < 0x100)
            out += '%' + QByteArray::number(u, 16).rightJustified(2, '0').toUpper();
        else
            out += "%U" + QByteArray::number(u, 16).rightJustified(4, '0').toUpper();
    }
    return out;
}

bool isBlank(char16_t c) { return c == ' ' || c == '\t'; }

// The file's lines, each with its line end, parsed as far as the store
// reads them: the section a line belongs to, and for a value's line where
// its text starts.
struct Line {
    qsizetype start = 0;    // of the line in the file
    qsizetype end = 0;      // before its line end
    qsizetype textFrom = 0; // of the value's text, after the "=" and blanks; -1: no value
    QString section;        // the section it belongs to (a header line: its own)
    QString key;            // the value's name; empty for any other line
    bool header = false;
};

// A byte-order mark that editors on other systems put first reads as nothing.
qsizetype textStart(const QByteArray& bytes) { return bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0; }

std::vector<Line> parse(const QByteArray& bytes)
{
    std::vector<Line> lines;
    QString section;
    for (qsizetype at = textStart(bytes); at < bytes.size();) {
        const qsizetype lf = bytes.indexOf('\n', at);
        Line line;
        line.start = at;
        line.end = lf < 0 ? bytes.size() : lf;
        if (line.end > at && bytes.at(line.end - 1) == '\r')
            --line.end;
        at = lf < 0 ? bytes.size() : lf + 1;
        line.textFrom = -1;
        const QByteArrayView raw = QByteArrayView(bytes).sliced(line.start, line.end - line.start);
        const QByteArrayView trimmed = raw.trimmed();
        if (trimmed.startsWith('[')) {
            const qsizetype close = trimmed.indexOf(']');
            section = unescapedName(QString::fromUtf8(trimmed.sliced(1, (close < 0 ? trimmed.size() : close) - 1)));
            line.header = true;
        } else if (!trimmed.startsWith(';') && !trimmed.startsWith('#')) {
            const qsizetype eq = raw.indexOf('=');
            if (eq > 0) {
                line.key = unescapedName(QString::fromUtf8(raw.first(eq).trimmed()));
                qsizetype from = eq + 1;
                while (from < raw.size() && isBlank(char16_t(raw.at(from))))
                    ++from;
                line.textFrom = line.start + from;
            }
        }
        line.section = section;
        lines.push_back(line);
    }
    return lines;
}

// Section and value names are compared without regard to case, as the
// system's own settings store compared them.
bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The last line that holds the value: the one read, and the one written.
const Line* valueLine(const std::vector<Line>& lines, const QString& section, const QString& key)
{
    const Line* found = nullptr;
    for (const Line& line : lines)
        if (!line.key.isEmpty() && sameName(line.section, section) && sameName(line.key, key))
            found = &line;
    return found;
}

QString lineText(const QByteArray& bytes, const Line& line)
{
    return QString::fromUtf8(QByteArrayView(bytes).sliced(line.textFrom, line.end - line.textFrom));
}

// The file with the value's line changed, or added at the end of its
// section (the section at the file's end when there is none).
QByteArray withValue(const QByteArray& bytes, const QString& section, const QString& key, const QString& value)
{
    const std::vector<Line> lines = parse(bytes);
    const QByteArray text = SettingLineText(value).toUtf8();
    if (const Line* line = valueLine(lines, section, key))
        return bytes.first(line->textFrom) + text + bytes.sliced(line->end);
    // New lines end as the file's first line does.
    const qsizetype firstEnd = bytes.indexOf('\n');
    const QByteArray eol = firstEnd > 0 && bytes.at(firstEnd - 1) == '\r' ? QByteArray("\r\n") : QByteArray("\n");
    const QByteArray added = escapedName(key) + '=' + text + eol;
    // After the last value or the header of the section's last appearance.
    const Line* last = nullptr;
    for (const Line& line : lines)
        if (sameName(line.section, section) && (line.header || !line.key.isEmpty()))
            last = &line;
    if (last) {
        qsizetype after = bytes.indexOf('\n', last->end);
        if (after < 0)
            return bytes + eol + added;
        return bytes.first(after + 1) + added + bytes.sliced(after + 1);
    }
    QByteArray out = bytes;
    const qsizetype start = textStart(bytes);
    if (out.size() > start && !out.endsWith('\n'))
        out += eol;
    if (out.size() > start && !out.endsWith(eol + eol) && out.sliced(start) != eol)
        out += eol;
    return out + '[' + escapedName(section) + ']' + eol + added;
}

// ~/.config/VORN/<title>.ini, or below XDG_CONFIG_HOME when that is set.
QString storeFile(const QString& appTitle)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/VORN/")
           + appTitle + QStringLiteral(".ini");
}

// Writes the store whole or not at all: a new file beside it, renamed over
// it. Empty when written, else why not.
QString writeStore(const QString& file, const QString& section, const QString& key, const QString& value)
{
    if (!QFileInfo(QFileInfo(file).absolutePath()).isDir())
        QDir().mkpath(QFileInfo(file).absolutePath());
    // Another instance of the program writing at the same time waits.
    StoreLock lock;
    const QString notLocked = lock.Take(file + QStringLiteral(".lock"));
    if (!notLocked.isEmpty())
        return notLocked;
    const StoreFile read = readStore(file);
    if (!read.problem.isEmpty())
        return read.problem;
    const QByteArray& bytes = read.bytes;
    // Unbuffered, so that a write cut short (a full disk) is seen as one.
    QSaveFile out(file);
    const QByteArray text = withValue(bytes, section, key, value);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return out.errorString().toLower();
    const qint64 written = out.write(text);
    if (written != text.size()) {
        const QString why = written < 0 ? out.errorString().toLower()
                                        : QStringLiteral("the file could not be written whole");
        out.cancelWriting();
        return why;
    }
    if (!out.commit())
        return out.errorString().toLower();
    return {};
}

} // namespace

QString GetSetting(const QString& appTitle, const QString& section, const QString& key,
                   const QString& defaultValue)
{
    if (section.isEmpty() || key.isEmpty())
        return defaultValue;
    const QString file = storeFile(appTitle);
    const auto kept = state().unsaved.constFind(memoryKey(file, section, key));
    if (kept != state().unsaved.constEnd())
        return *kept;
    const StoreFile read = readStore(file);
    if (!read.problem.isEmpty()) {
        reportUnreadable(file, read.problem);
        return defaultValue;
    }
    const std::vector<Line> lines = parse(read.bytes);
    const Line* line = valueLine(lines, section, key);
    return line ? SettingFromLineText(lineText(read.bytes, *line)) : defaultValue;
}

void SaveSetting(const QString& appTitle, const QString& section, const QString& key,
                 const QString& value)
{
    if (section.isEmpty() || key.isEmpty())
        throw std::runtime_error("Invalid procedure call or argument");
    const QString file = storeFile(appTitle);
    if (!state().unwritable.contains(file)) {
        const QString failed = writeStore(file, section, key, value);
        if (failed.isEmpty()) {
            state().unsaved.remove(memoryKey(file, section, key));
            return;
        }
        QString reason = whyNotWritable(file);
        reportUnwritable(file, reason.isEmpty() ? failed : reason);
    }
    state().unsaved.insert(memoryKey(file, section, key), value);
}

void CheckSettingsStore(const QString& appTitle)
{
    const QString file = storeFile(appTitle);
    const StoreFile read = readStore(file);
    // What is no file is the user's to look into: left as it is.
    if (read.notAFile) {
        reportUnreadable(file, read.problem);
        return;
    }
    if (!read.problem.isEmpty()) {
        // Kept for whoever wants to look into it; never read again.
        const QString aside = file + QStringLiteral(".unreadable-")
                              + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        QFile unreadable(file);
        if (unreadable.rename(aside)) {
            QFile fresh(file);
            if (fresh.open(QIODevice::WriteOnly))
                fresh.close();
            tell(QStringLiteral("VORN could not read its settings file %1. It was moved to %2, "
                                "and VORN starts with new settings.")
                     .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(aside)));
        } else {
            reportUnwritable(file, QStringLiteral("the file cannot be read, and it cannot be moved "
                                                  "aside (%1)")
                                       .arg(unreadable.errorString().toLower()));
            return;
        }
    }
    const QString reason = whyNotWritable(file);
    if (!reason.isEmpty())
        reportUnwritable(file, reason);
}

QStringList SettingsStoreProblems() { return state().told; }

void ResetSettingsStore() { state() = StoreState(); }

bool SettingToBool(const QString& text, bool* ok)
{
    const QString t = text.trimmed();
    bool good = true;
    bool result = false;
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        result = true;
    } else if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        result = false;
    } else {
        // A number in the user's notation or in the plain one.
        double d = QLocale().toDouble(t, &good);
        if (!good)
            d = QLocale::c().toDouble(t, &good);
        result = good && d != 0.0;
    }
    if (ok)
        *ok = good;
    return result;
}

namespace {
// A double-quoted text whose every '"' and '\' inside is escaped: its value.
std::optional<QString> unquoted(const QString& text)
{
    if (text.size() < 2 || !text.startsWith(u'"') || !text.endsWith(u'"'))
        return std::nullopt;
    QString out;
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'"')
            return std::nullopt;
        if (c != u'\\') {
            out += c;
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        switch (text.at(++i).unicode()) {
        case '\\': out += u'\\'; break;
        case '"': out += u'"'; break;
        case 'n': out += u'\n'; break;
        case 'r': out += u'\r'; break;
        case 't': out += u'\t'; break;
        default: return std::nullopt;
        }
    }
    return out;
}
} // namespace

QString SettingFromLineText(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isBlank(text.at(from).unicode()))
        ++from;
    while (to > from && isBlank(text.at(to - 1).unicode()))
        --to;
    const QString bare = text.sliced(from, to - from);
    return unquoted(bare).value_or(bare);
}

QString SettingLineText(const QString& value)
{
    if (!value.contains(u'\n') && !value.contains(u'\r') && SettingFromLineText(value) == value)
        return value;
    QString out = QStringLiteral("\"");
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '"': out += QStringLiteral("\\\""); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        default: out += c;
        }
    }
    return out + u'"';
}

const std::vector<SettingName>& ProgramSettings()
{
    static const std::vector<SettingName> names{
        {"Database", "Connection"},      {"Database", "LiteDB"},         {"Database", "DbVersion"},
        {"Database", "SysVersion"},      {"Database", "DBMode"},         {"Installation", "CompanySettingsOK"},
        {"Installation", "DatabaseOK"},  {"Installation", "PublishOK"},  {"User", "LastLogged"},
        {"Settings", "Email Notify"},    {"Settings", "Sendmail"},       {"Settings", "HelpBaseAddress"},
        {"Settings", "StylesSite"},      {"Settings", "LastLinkType"},   {"Settings", "MainLeft"},
        {"Settings", "MainTop"},         {"Settings", "MainWidth"},      {"Settings", "MainHeight"},
        {"Settings", "frmSQLLeft"},      {"Settings", "frmSQLTop"},      {"default", "AppOnStart"},
        {"Intelligence", "QPSearch"},    {"ErrMsg", "ShowDateErr"},      {"Sizer", "Left"},
        {"Window_frmMain", "State"},     {"Window_frmMain", "Left"},     {"Window_frmMain", "Top"},
        {"Window_frmMain", "Width"},     {"Window_frmMain", "Height"},
    };
    return names;
}

} // namespace platform
