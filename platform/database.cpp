#include "platform/database.h"
#include "platform/prompter.h"
#include "platform/odbc.h"
#include "platform/textfolding.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>

#include <sqlite3.h>

#include <algorithm>

namespace platform {

namespace {

std::function<void(const QString&)>& statementLog()
{
    static std::function<void(const QString&)> log;
    return log;
}

int expandYear(int y, int digits)
{
    if (digits > 2)
        return y;
    return y < 30 ? 2000 + y : 1900 + y; // the Jet window for two-digit years
}

// Parses the inside of a Jet date literal: m/d/yy[yy] [h:nn[:ss] [AM|PM]],
// or a time alone. Returns an empty text when it is no date.
QString jetDateToIso(const QString& inner)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(?:(\d{1,2})[/\-](\d{1,2})[/\-](\d{2}|\d{4}))?\s*)"
                       R"((?:(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?\s*([AaPp][Mm])?)?\s*$)"));
    const QRegularExpressionMatch m = re.match(inner);
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(4).isEmpty()))
        return {};
    QDate date(1899, 12, 30);
    if (!m.captured(1).isEmpty()) {
        date = QDate(expandYear(m.captured(3).toInt(), int(m.captured(3).size())),
                     m.captured(1).toInt(), m.captured(2).toInt());
        if (!date.isValid())
            return {};
    }
    QTime time(0, 0, 0);
    if (!m.captured(4).isEmpty()) {
        int h = m.captured(4).toInt();
        const QString ampm = m.captured(7).toUpper();
        if (ampm == QLatin1String("PM") && h < 12)
            h += 12;
        if (ampm == QLatin1String("AM") && h == 12)
            h = 0;
        time = QTime(h, m.captured(5).toInt(), m.captured(6).toInt());
        if (!time.isValid())
            return {};
    }
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
           + time.toString(QStringLiteral("HH:mm:ss"));
}

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// True when `word` stands at position i of s as a whole word (any case).
bool wordAt(const QString& s, qsizetype i, QLatin1String word)
{
    if (i + word.size() > s.size())
        return false;
    if (QStringView(s).mid(i, word.size()).compare(word, Qt::CaseInsensitive) != 0)
        return false;
    if (i > 0 && isWordChar(s[i - 1]))
        return false;
    const qsizetype end = i + word.size();
    return end >= s.size() || !isWordChar(s[end]);
}

} // namespace

QString TranslateJet(const QString& jet)
{
    QString out;
    out.reserve(jet.size() + 16);
    QString limit;
    const qsizetype n = jet.size();
    qsizetype i = 0;
    bool seenSelect = false;
    while (i < n) {
        const QChar c = jet[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A quoted text, with the quote doubled inside it.
            qsizetype j = i + 1;
            while (j < n) {
                if (jet[j] == c) {
                    if (j + 1 < n && jet[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += QStringView(jet).mid(i, std::min(j + 1, n) - i);
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('[')) {
            qsizetype j = jet.indexOf(QLatin1Char(']'), i + 1);
            if (j < 0)
                j = n - 1;
            out += QStringView(jet).mid(i, j + 1 - i);
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('#')) {
            const qsizetype j = jet.indexOf(QLatin1Char('#'), i + 1);
            if (j > i) {
                const QString iso = jetDateToIso(jet.mid(i + 1, j - i - 1));
                if (!iso.isEmpty()) {
                    out += QLatin1Char('\'') + iso + QLatin1Char('\'');
                    i = j + 1;
                    continue;
                }
            }
            out += c;
            ++i;
            continue;
        }
        if (c.isLetter() && (i == 0 || !isWordChar(jet[i - 1]))) {
            if (wordAt(jet, i, QLatin1String("DISTINCTROW"))) {
                out += QLatin1String("DISTINCT");
                i += 11;
                continue;
            }
            if (!seenSelect && wordAt(jet, i, QLatin1String("SELECT"))) {
                seenSelect = true;
                out += QStringView(jet).mid(i, 6);
                i += 6;
                // "SELECT [DISTINCT|DISTINCTROW] TOP n" on the outermost query.
                static const QRegularExpression top(
                    QStringLiteral(R"(^(\s+(?:DISTINCTROW|DISTINCT)\b)?\s+TOP\s+(\d+)\b)"),
                    QRegularExpression::CaseInsensitiveOption);
                const QRegularExpressionMatch m = top.match(jet.mid(i));
                if (m.hasMatch()) {
                    QString mod = m.captured(1);
                    mod.replace(QRegularExpression(QStringLiteral("DISTINCTROW"),
                                                   QRegularExpression::CaseInsensitiveOption),
                                QStringLiteral("DISTINCT"));
                    out += mod;
                    limit = m.captured(2);
                    i += m.capturedLength(0);
                }
                continue;
            }
            qsizetype j = i;
            while (j < n && isWordChar(jet[j]))
                ++j;
            out += QStringView(jet).mid(i, j - i);
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    if (!limit.isEmpty()) {
        while (!out.isEmpty() && (out.back().isSpace() || out.back() == QLatin1Char(';')))
            out.chop(1);
        out += QStringLiteral(" LIMIT ") + limit;
    }
    return out;
}

// ---------------------------------------------------------------- Recordset

namespace {
std::shared_ptr<const Recordset::Header> headerOf(QStringList names)
{
    auto header = std::make_shared<Recordset::Header>();
    header->names = std::move(names);
    return header;
}
} // namespace

std::shared_ptr<const Recordset::Header> Recordset::noHeader()
{
    static const std::shared_ptr<const Header> none = std::make_shared<const Header>();
    return none;
}

Recordset::Recordset(QStringList names, std::vector<std::vector<QVariant>> rows)
    : header_(headerOf(std::move(names))), rows_(std::make_shared<const Rows>(std::move(rows))), open_(true)
{
}

Recordset::Recordset(QStringList names, std::shared_ptr<const Rows> rows)
    : header_(headerOf(std::move(names))), rows_(rows ? std::move(rows) : std::make_shared<const Rows>()),
      open_(true)
{
}

Recordset::Recordset(std::shared_ptr<const Header> header, std::shared_ptr<const Rows> rows)
    : header_(header ? std::move(header) : noHeader()), rows_(rows ? std::move(rows) : std::make_shared<const Rows>()),
      open_(true)
{
}

void Recordset::MoveNext()
{
    if (Eof())
        throw DbError(QStringLiteral("Either BOF or EOF is True: there is no current record."));
    ++pos_;
}

void Recordset::MoveFirst() { pos_ = 0; }

void Recordset::Close()
{
    open_ = false;
    rows_ = std::make_shared<const Rows>();
    pos_ = 0;
}

bool Recordset::namesShared() const
{
    if (header_->sharedNames < 0) {
        QSet<QString> seen;
        for (const QString& n : header_->names)
            seen.insert(n.toCaseFolded());
        header_->sharedNames = seen.size() < header_->names.size() ? 1 : 0;
    }
    return header_->sharedNames == 1;
}

int Recordset::FieldIndex(const QString& name) const
{
    const QStringList& names = header_->names;
    // Two names that match without regard to case are of one length; most
    // match exactly, which is quickly seen.
    const auto matches = [&name](const QString& n) {
        return n.size() == name.size() && (n == name || n.compare(name, Qt::CaseInsensitive) == 0);
    };
    const int next = lastField_ + 1;
    if (next < names.size() && matches(names[next]) && !namesShared())
        return lastField_ = next;
    const bool unique = !namesShared();
    if (unique) {
        const auto at = header_->found.constFind(name.constData());
        if (at != header_->found.cend() && matches(names[*at]))
            return lastField_ = *at;
    }
    for (int i = 0; i < names.size(); ++i)
        if (matches(names[i])) {
            if (unique) {
                if (header_->found.size() >= 1024)
                    header_->found.clear();
                header_->found.insert(name.constData(), i);
            }
            return lastField_ = i;
        }
    return -1;
}

QVariant Recordset::Value(const QString& name) const
{
    const int i = FieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("Item cannot be found in the collection corresponding to the "
                                     "requested name or ordinal: %1").arg(name));
    return Value(i);
}

QVariant Recordset::Value(int index) const
{
    if (!open_)
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    if (Eof())
        throw DbError(QStringLiteral("Either BOF or EOF is True: there is no current record."));
    if (index < 0 || index >= header_->names.size())
        throw DbError(QStringLiteral("Item cannot be found in the collection corresponding to the "
                                     "requested name or ordinal: %1").arg(index));
    return (*rows_)[pos_][std::size_t(index)];
}

// --------------------------------------------------------------- Connection

namespace {

QString errorText(const QSqlError& e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    if (t.isEmpty())
        t = QStringLiteral("Unknown database error");
    return t;
}

// Splits "A=1;B=2" into upper-cased keys and their values.
QHash<QString, QString> parseConnectionString(const QString& s)
{
    QHash<QString, QString> out;
    for (const QString& part : s.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        out.insert(part.left(eq).trimmed().toUpper(), part.mid(eq + 1).trimmed());
    }
    return out;
}

// Qt's ODBC driver passes a text on as a connection string only when it names
// a DRIVER or a SERVER or a .dsn file; any other text it takes for a data
// source name and puts "DSN=" before it. "DSN=x;UID=y" therefore goes to it
// as "x;UID=y", or the driver manager would look for a source "DSN=x".
QString qtOdbcDatabaseName(const QString& connectionString)
{
    for (QLatin1String passed : {QLatin1String("DRIVER="), QLatin1String("SERVER="),
                                 QLatin1String(".dsn")})
        if (connectionString.contains(passed, Qt::CaseInsensitive))
            return connectionString;
    QString dsn;
    QStringList rest;
    for (const QString& part : connectionString.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (dsn.isEmpty() && eq > 0
            && part.left(eq).trimmed().compare(QLatin1String("DSN"), Qt::CaseInsensitive) == 0)
            dsn = part.mid(eq + 1).trimmed();
        else
            rest << part;
    }
    if (dsn.isEmpty())
        return connectionString;
    rest.prepend(dsn);
    return rest.join(QLatin1Char(';'));
}

// Texts that ignore case must do so for every letter on every SQLite
// connection; the handle is the one the Qt driver opened, on the system's
// libsqlite3 that both link.
QString installTextFolding(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return QStringLiteral("The SQLite driver gave no connection handle.");
    return InstallTextFolding(*static_cast<sqlite3* const*>(handle.constData()));
}

// True when a ";" stands outside quotes and brackets.
bool hasSeparator(const QString& sql)
{
    QChar close;
    for (const QChar c : sql) {
        if (!close.isNull()) {
            if (c == close)
                close = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            close = c;
        } else if (c == QLatin1Char('[')) {
            close = QLatin1Char(']');
        } else if (c == QLatin1Char(';')) {
            return true;
        }
    }
    return false;
}

// The first word of a statement, comments and opening brackets skipped.
QString firstWord(const QString& sql)
{
    static const QRegularExpression lead(
        QStringLiteral(R"(^(?:\s+|--[^\n]*(?:\n|$)|/\*.*?\*/|\()*([A-Za-z]*))"),
        QRegularExpression::DotMatchesEverythingOption);
    return lead.match(sql).captured(1).toUpper();
}

// One SELECT, closing semicolons aside, and nothing after it.
bool isPlainSelect(const QString& sql)
{
    QStringView body = QStringView(sql).trimmed();
    while (body.endsWith(QLatin1Char(';')))
        body = body.chopped(1).trimmed();
    const QString text = body.toString();
    return firstWord(text) == QLatin1String("SELECT") && !hasSeparator(text);
}

// Throws unless `sql` (translated) is one statement that only reads and
// returns rows. SQLite itself decides what a statement does; a database of
// another driver gets a plain SELECT that is not followed by another statement.
void requireQuery(const QSqlDatabase& db, const QString& sql)
{
    const QVariant handle = db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        sqlite3* con = *static_cast<sqlite3* const*>(handle.constData());
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(con, text.constData(), int(text.size()), &stmt, &tail) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(con)));
        const bool reads = stmt && sqlite3_stmt_readonly(stmt) && sqlite3_column_count(stmt) > 0;
        sqlite3_finalize(stmt);
        // Whatever follows must be blanks, semicolons or comments: another
        // statement there would prepare to something.
        bool single = true;
        while (single && tail && *tail) {
            sqlite3_stmt* next = nullptr;
            const char* rest = nullptr;
            if (sqlite3_prepare_v2(con, tail, -1, &next, &rest) != SQLITE_OK || next)
                single = false;
            sqlite3_finalize(next);
            tail = rest == tail ? nullptr : rest;
        }
        if (!reads || !single)
            throw DbError(QString(NotAQueryText));
        return;
    }
    if (!isPlainSelect(sql))
        throw DbError(QString(NotAQueryText));
}

// What an SQLite failure while opening means to the user, by its result code.
OpenProblem::Kind sqliteProblem(const QSqlError& e)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok) & 0xff; // the primary code
    if (!ok)
        return OpenProblem::Other;
    switch (code) {
    case 5:  // SQLITE_BUSY
    case 6:  // SQLITE_LOCKED
        return OpenProblem::Locked;
    case 11: // SQLITE_CORRUPT
        return OpenProblem::Damaged;
    case 26: // SQLITE_NOTADB
        return OpenProblem::NotVornDatabase;
    case 3:  // SQLITE_PERM
    case 14: // SQLITE_CANTOPEN
    case 23: // SQLITE_AUTH
        return OpenProblem::NotReadable;
    default:
        return OpenProblem::Other;
    }
}

} // namespace

Connection::Connection()
{
    static QAtomicInt counter;
    name_ = QStringLiteral("vorn-connection-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

Connection::~Connection()
{
    // At process exit Qt's registry of connections may already be gone.
    if (QCoreApplication::instance())
        Close();
}

bool Connection::IsOpen() const
{
    // An SQLite handle is only held from a successful open to Close().
    if (sqlite_)
        return true;
    return QSqlDatabase::contains(name_) && QSqlDatabase::database(name_, false).isOpen();
}

void Connection::Close()
{
    const bool heldBoxes = holdsBoxes_;
    if (QSqlDatabase::contains(name_)) {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            // An ODBC driver may refuse to disconnect inside a transaction.
            if (txDepth_ > 0 && db.isOpen())
                db.rollback();
            finalizeStatements();
            sqlite_ = nullptr;
            db.close();
            writesUndone();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    dropTransaction();
    forgetCachedResults();
    if (heldBoxes)
        ShowHeldBoxes();
}

void Connection::dropTransaction()
{
    if (holdsBoxes_) {
        holdsBoxes_ = false;
        FreeBoxes();
    }
    txDepth_ = 0;
    txFailed_ = false;
    ++txSerial_;
    ++changes_;
}

void Connection::Open(const QString& connectionString, const QString& password, Access access)
{
    Close();
    access_ = access;
    connectionString_ = connectionString;
    databaseName_.clear();
    openProblem_ = OpenProblem();
    const auto fail = [this](OpenProblem::Kind kind, const QString& text) {
        openProblem_.kind = kind;
        openProblem_.detail = text;
        throw DbError(text);
    };

    const QHash<QString, QString> kv = parseConnectionString(connectionString);
    QString file;
    QString odbcConnect;
    if (kv.contains(QStringLiteral("DSN"))) {
        openProblem_.dataSource = kv.value(QStringLiteral("DSN"));
        const DataSource ds = LookupDataSource(openProblem_.dataSource);
        if (!ds.exists)
            fail(OpenProblem::NoDataSource,
                 QStringLiteral("[unixODBC][Driver Manager]Data source name not found and no default "
                                "driver specified: %1")
                     .arg(openProblem_.dataSource));
        if (ds.isSqlite()) {
            file = ds.database;
            if (file.trimmed().isEmpty())
                fail(OpenProblem::NoFile, QStringLiteral("The data source %1 names no database file.")
                                              .arg(openProblem_.dataSource));
        } else {
            odbcConnect = connectionString;
        }
    } else if (kv.contains(QStringLiteral("DBQ"))) {
        file = kv.value(QStringLiteral("DBQ"));
    } else if (kv.contains(QStringLiteral("DATABASE"))) {
        file = kv.value(QStringLiteral("DATABASE"));
    } else if (!connectionString.contains(QLatin1Char('='))) {
        file = connectionString.trimmed();
    } else {
        odbcConnect = connectionString;
    }

    if (odbcConnect.isEmpty()) {
        openProblem_.file = file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath();
        const QFileInfo info(file);
        if (file.isEmpty())
            fail(OpenProblem::NoFile, QStringLiteral("No database file is named."));
        if (!info.isFile())
            fail(OpenProblem::NotFound, QStringLiteral("Could not find file '%1'.").arg(file));
        if (!info.isReadable())
            fail(OpenProblem::NotReadable, QStringLiteral("The file '%1' may not be read.").arg(file));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(file);
        // How long another program may hold the database before the open gives up.
        const QString wait = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(LockWaitMilliseconds);
        db.setConnectOptions(access == Access::ReadOnly ? wait + QStringLiteral(";QSQLITE_OPEN_READONLY")
                                                        : wait);
        if (!db.open()) {
            const QSqlError e = db.lastError();
            db = QSqlDatabase();
            Close();
            fail(sqliteProblem(e), errorText(e));
        }
        QString err = installTextFolding(db);
        OpenProblem::Kind kind = OpenProblem::Other;
        // The file must be a database of this system, not any SQLite file.
        if (err.isEmpty()) {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' "
                                       "AND name = 'System Settings'"))) {
                kind = sqliteProblem(q.lastError());
                err = kind == OpenProblem::NotVornDatabase
                          ? QStringLiteral("'%1' is not a VORN database: %2")
                                .arg(file, errorText(q.lastError()))
                          : errorText(q.lastError());
            } else if (!q.next() || q.value(0).toInt() != 1) {
                kind = OpenProblem::NotVornDatabase;
                err = QStringLiteral("'%1' is not a VORN database.").arg(file);
            }
        }
        if (!err.isEmpty()) {
            db = QSqlDatabase();
            Close();
            fail(kind, err);
        }
        databaseName_ = QFileInfo(file).absoluteFilePath();
        sqlite_ = *static_cast<sqlite3* const*>(db.driver()->handle().constData());
        watchWrites();
        return;
    }

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name_);
    db.setDatabaseName(qtOdbcDatabaseName(odbcConnect));
    if (access == Access::ReadOnly)
        db.setConnectOptions(QStringLiteral("SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY"));
    if (!password.isEmpty())
        db.setPassword(password);
    if (!db.open()) {
        const QString err = errorText(db.lastError());
        db = QSqlDatabase();
        Close();
        fail(OpenProblem::Other, err);
    }
    databaseName_ = kv.value(QStringLiteral("DSN"), odbcConnect);
}

std::shared_ptr<Connection> Connection::Snapshot(const QString& file)
{
    if (!sqlite_)
        throw DbError(QStringLiteral("Only an SQLite database can be read as it is at one moment."));
    if (txDepth_ > 0)
        throw DbError(QStringLiteral("The database cannot be copied while this connection writes to it."));
    sqlite3* copy = nullptr;
    const QByteArray path = QFile::encodeName(file);
    int rc = sqlite3_open_v2(path.constData(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE,
                             nullptr);
    QString failure;
    if (rc == SQLITE_OK) {
        // The whole copy in one step, so under one read lock: one state of
        // the database. A writer that holds it is waited for as a save waits.
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", sqlite_, "main");
        if (backup) {
            QElapsedTimer waited;
            waited.start();
            while ((rc = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                if (waited.elapsed() > LockWaitMilliseconds)
                    break;
                sqlite3_sleep(20);
            }
            sqlite3_backup_finish(backup);
            if (rc != SQLITE_DONE)
                failure = QString::fromUtf8(sqlite3_errstr(rc));
        } else {
            failure = QString::fromUtf8(sqlite3_errmsg(copy));
        }
    } else {
        failure = QString::fromUtf8(copy ? sqlite3_errmsg(copy) : sqlite3_errstr(rc));
    }
    sqlite3_close(copy);
    if (!failure.isEmpty()) {
        QFile::remove(file);
        throw DbError(QStringLiteral("The database could not be copied to %1: %2").arg(file, failure));
    }
    auto snapshot = std::make_shared<Connection>();
    snapshot->Open(file, QString(), Access::ReadOnly);
    snapshot->databaseName_ = databaseName_;
    return snapshot;
}

void Connection::SetStatementLog(std::function<void(const QString&)> log)
{
    statementLog() = std::move(log);
}

std::vector<bool> Connection::YesNoColumns(
    const QString& jetSql, const std::function<bool(const QString& table, const QString& column)>& isYesNo) const
{
    std::vector<bool> yesNo;
    if (!IsOpen())
        return yesNo;
    const QSqlDatabase db = QSqlDatabase::database(name_, false);
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return yesNo;
    sqlite3* con = *static_cast<sqlite3* const*>(handle.constData());
    const QByteArray text = TranslateJet(jetSql).toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(con, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK || !stmt) {
        sqlite3_finalize(stmt);
        return yesNo;
    }
    const int count = sqlite3_column_count(stmt);
    yesNo.assign(std::size_t(count), false);
    for (int i = 0; i < count; ++i) {
        const char* table = sqlite3_column_table_name(stmt, i);
        const char* column = sqlite3_column_origin_name(stmt, i);
        if (!table || !column)
            continue; // an expression
        const char* declared = nullptr;
        int notNull = 0;
        int primaryKey = 0;
        if (sqlite3_table_column_metadata(con, sqlite3_column_database_name(stmt, i), table, column, &declared,
                                          nullptr, &notNull, &primaryKey, nullptr)
            != SQLITE_OK)
            continue;
        yesNo[std::size_t(i)] = declared && qstricmp(declared, "INTEGER") == 0 && notNull && !primaryKey
                                && isYesNo(QString::fromUtf8(table), QString::fromUtf8(column));
    }
    sqlite3_finalize(stmt);
    return yesNo;
}

RecordsetPtr Connection::OpenRecordset(const QString& jetSql)
{
    return OpenRecordset(jetSql, {});
}

RecordsetPtr Connection::OpenRecordset(const QString& jetSql, const QVariantList& values)
{
    RecordsetPtr rs;
    Execute(jetSql, &rs, values);
    if (!rs)
        rs = std::make_shared<Recordset>(QStringList(), std::vector<std::vector<QVariant>>());
    return rs;
}

namespace {

// The number of statements kept prepared on a connection; a run uses a few
// dozen shapes, so the limit is only a bound.
constexpr qsizetype MaxKeptStatements = 256;

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

// The values written into the conditions of a SELECT (a whole number or a
// quoted text compared with =, <>, <, >, <= or >= after the outermost WHERE)
// taken out of its text and bound in their place, so that statements that
// differ only in those values share one prepared statement. Nothing is taken
// before the WHERE (a value there may name a result column) nor any number
// that does not follow a comparison (ORDER BY 2 counts columns). False when
// the statement has no such value.
bool bindLiterals(const QString& sql, QString& shape, QVariantList& values)
{
    const qsizetype n = sql.size();
    qsizetype i = 0;
    int depth = 0;
    bool inWhere = false;
    QChar lastToken; // the last character that is not blank, outside literals
    shape.clear();
    shape.reserve(n);
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'')) {
            qsizetype j = i + 1;
            QString text = QStringLiteral(""); // an empty literal is a text, not Null
            bool closed = false;
            while (j < n) {
                if (sql[j] == QLatin1Char('\'')) {
                    if (j + 1 < n && sql[j + 1] == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                text += sql[j];
                ++j;
            }
            if (!closed)
                return false;
            if (inWhere && (lastToken == QLatin1Char('=') || lastToken == QLatin1Char('<') || lastToken == QLatin1Char('>'))) {
                shape += QLatin1Char('?');
                values << QVariant(text);
            } else {
                shape += QStringView(sql).mid(i, j + 1 - i);
            }
            lastToken = QLatin1Char('\'');
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('[') || c == QLatin1Char('`')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            const qsizetype j = sql.indexOf(close, i + 1);
            if (j < 0)
                return false;
            shape += QStringView(sql).mid(i, j + 1 - i);
            lastToken = close;
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-'))
            return false; // comments are left to the engine
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*'))
            return false;
        if (c.isDigit() && !(i > 0 && isWordChar(sql[i - 1]))) {
            qsizetype j = i;
            while (j < n && sql[j].isDigit())
                ++j;
            const bool whole = j - i <= 18 && (j >= n || (!isWordChar(sql[j]) && sql[j] != QLatin1Char('.')));
            if (whole && inWhere
                && (lastToken == QLatin1Char('=') || lastToken == QLatin1Char('<') || lastToken == QLatin1Char('>'))) {
                shape += QLatin1Char('?');
                values << QVariant(QStringView(sql).mid(i, j - i).toLongLong());
            } else {
                shape += QStringView(sql).mid(i, j - i);
            }
            lastToken = sql[j - 1];
            i = j;
            continue;
        }
        if (isWordChar(c)) {
            qsizetype j = i;
            while (j < n && isWordChar(sql[j]))
                ++j;
            if (depth == 0 && !inWhere && wordAt(sql, i, QLatin1String("WHERE")))
                inWhere = true;
            shape += QStringView(sql).mid(i, j - i);
            lastToken = sql[j - 1];
            i = j;
            continue;
        }
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        if (c == QLatin1Char('?'))
            return false; // the caller's own placeholders are left as they are
        shape += c;
        if (!isBlank(c))
            lastToken = c;
        ++i;
    }
    return !values.isEmpty();
}

// Binds one value as Qt's SQLite driver does, so that a statement run here
// sees the same values as one run through the driver.
int bindValue(sqlite3_stmt* stmt, int i, const QVariant& v)
{
    bool null = v.isNull();
    if (!null) {
        switch (v.typeId()) {
        case QMetaType::QString: null = static_cast<const QString*>(v.constData())->isNull(); break;
        case QMetaType::QByteArray: null = static_cast<const QByteArray*>(v.constData())->isNull(); break;
        case QMetaType::QDateTime: null = static_cast<const QDateTime*>(v.constData())->isNull(); break;
        case QMetaType::QDate: null = static_cast<const QDate*>(v.constData())->isNull(); break;
        case QMetaType::QTime: null = static_cast<const QTime*>(v.constData())->isNull(); break;
        default: break;
        }
    }
    if (null)
        return sqlite3_bind_null(stmt, i);
    switch (v.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray* ba = static_cast<const QByteArray*>(v.constData());
        return sqlite3_bind_blob(stmt, i, ba->constData(), int(ba->size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(stmt, i, v.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(stmt, i, v.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(stmt, i, v.toLongLong());
    case QMetaType::QDateTime: {
        const QString str = v.toDateTime().toString(Qt::ISODateWithMs);
        return sqlite3_bind_text16(stmt, i, str.constData(), int(str.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    case QMetaType::QTime: {
        const QString str = v.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
        return sqlite3_bind_text16(stmt, i, str.constData(), int(str.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    default: {
        const QString str = v.toString();
        return sqlite3_bind_text16(stmt, i, str.constData(), int(str.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    }
}

// One column of the current row as Qt's SQLite driver delivers it.
QVariant columnValue(sqlite3_stmt* stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i));
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    default: {
        const void* text = sqlite3_column_text16(stmt, i);
        return QString(static_cast<const QChar*>(text), sqlite3_column_bytes16(stmt, i) / qsizetype(sizeof(QChar)));
    }
    }
}

} // namespace

qint64 Connection::executeSqlite(const QString& sql, RecordsetPtr* rows, const QVariantList& given,
                                 std::shared_ptr<const Recordset::Header>* header, bool keep)
{
    const auto fail = [this](const QString& text) -> qint64 {
        lastError_ = text;
        throw DbError(lastError_);
    };
    QString shape;
    QVariantList literals;
    const bool bound = keep && given.isEmpty() && bindLiterals(sql, shape, literals);
    const QString& text = bound ? shape : sql;
    const QVariantList& values = bound ? literals : given;

    KeptStatement kept = keep ? statements_.value(text) : KeptStatement();
    sqlite3_stmt* stmt = kept.stmt;
    if (!stmt) {
        const void* tail = nullptr;
        const int rc = sqlite3_prepare16_v2(sqlite_, text.constData(), int((text.size() + 1) * sizeof(QChar)),
                                            &stmt, &tail);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return fail(QString::fromUtf8(sqlite3_errmsg(sqlite_)).trimmed());
        }
        if (tail && !QStringView(static_cast<const QChar*>(tail)).trimmed().isEmpty()) {
            sqlite3_finalize(stmt);
            return fail(QString::fromUtf8(sqlite3_errmsg(sqlite_)).trimmed());
        }
        if (!stmt)
            return fail(QStringLiteral("No query"));
    }
    // Reset and unbound on every way out, so that a kept statement holds no
    // lock and no value between runs.
    struct Release {
        Connection* conn;
        sqlite3_stmt* stmt;
        bool keep;
        const QString* text;
        std::shared_ptr<const Recordset::Header> header;
        int reprepared;
        ~Release()
        {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
            if (!keep) {
                sqlite3_finalize(stmt);
                return;
            }
            auto found = conn->statements_.find(*text);
            if (found != conn->statements_.end()) {
                found->header = header;
                found->reprepared = reprepared;
                return;
            }
            if (conn->statements_.size() >= MaxKeptStatements)
                conn->finalizeStatements();
            conn->statements_.insert(*text, KeptStatement{stmt, header, reprepared});
        }
    } release{this, stmt, keep, &text, kept.header, kept.reprepared};

    if (!values.isEmpty() && sqlite3_bind_parameter_count(stmt) != int(values.size()))
        return fail(QStringLiteral("Parameter count mismatch"));
    for (int i = 0; i < int(values.size()); ++i)
        if (bindValue(stmt, i + 1, values[i]) != SQLITE_OK)
            return fail(QString::fromUtf8(sqlite3_errmsg(sqlite_)).trimmed());

    const int columns = sqlite3_column_count(stmt);
    Recordset::Rows data;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (!rows)
            break; // as the driver does: the first row only

        std::vector<QVariant> row;
        row.reserve(std::size_t(columns));
        for (int i = 0; i < columns; ++i)
            row.push_back(columnValue(stmt, i));
        data.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        return fail(QString::fromUtf8(sqlite3_errmsg(sqlite_)).trimmed());
    const qint64 affected = sqlite3_changes(sqlite_);
    if (const qint64 id = sqlite3_last_insert_rowid(sqlite_))
        lastInsertId_ = id;
    if (rows) {
        if (columns > 0) {
            // A kept statement's columns stay as they were until SQLite
            // prepares it anew, after a change of the schema by any
            // connection (a view made again with its columns in another
            // order keeps their count): then the names are read again.
            const int reprepared = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
            if (!release.header || release.header->names.size() != columns || release.reprepared != reprepared) {
                release.reprepared = reprepared;
                QStringList names;
                names.reserve(columns);
                for (int i = 0; i < columns; ++i)
                    names << QString(static_cast<const QChar*>(sqlite3_column_name16(stmt, i))).remove(QLatin1Char('"'));
                auto h = std::make_shared<Recordset::Header>();
                h->names = std::move(names);
                release.header = h;
            }
            *header = release.header;
            *rows = std::make_shared<Recordset>(*header, std::make_shared<const Recordset::Rows>(std::move(data)));
        } else {
            *rows = nullptr;
        }
    }
    return affected;
}

void Connection::finalizeStatements()
{
    for (const KeptStatement& kept : std::as_const(statements_))
        sqlite3_finalize(kept.stmt);
    statements_.clear();
}

qint64 Connection::Execute(const QString& jetSql, RecordsetPtr* rows, const QVariantList& values)
{
    // Outside a transaction a statement's rows are in the database once it
    // ran, and none of a statement that failed.
    const std::size_t rowsBefore = written_.size();
    qint64 affected = 0;
    try {
        affected = executeStatement(jetSql, rows, values);
    } catch (...) {
        if (txDepth_ == 0)
            writesUndone();
        throw;
    }
    noteStatementWrote(jetSql, affected, rowsBefore);
    if (txDepth_ == 0)
        writesDone();
    return affected;
}

qint64 Connection::executeStatement(const QString& jetSql, RecordsetPtr* rows, const QVariantList& values)
{
    // What the listener of writes reads to tell them is not the caller's.
    if (statementLog() && !tellingWrites_)
        statementLog()(jetSql);
    if (!IsOpen())
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    // A kept result serves only a statement that reads; anything else may
    // change what the kept ones would return. A statement is kept by its text
    // as written: only statements that read are ever kept.
    QString cacheKey;
    const bool cacheable = cacheScopes_ > 0 && txDepth_ == 0;
    if (cacheable) {
        cacheKey = jetSql;
        for (const QVariant& v : values)
            cacheKey += QChar(0) + QString::number(v.typeId()) + QChar(1) + v.toString();
        const auto hit = cached_.find(cacheKey);
        if (hit != cached_.end()) {
            hit->readAgain = true;
            if (rows)
                *rows = std::make_shared<Recordset>(hit->header, hit->rows);
            return 0;
        }
    }
    const QString sql = TranslateJet(jetSql);
    if (access_ == Access::ReadOnly) {
        try {
            requireQuery(QSqlDatabase::database(name_, false), sql);
        } catch (const DbError& e) {
            lastError_ = e.description();
            throw;
        }
    }
    const bool reads = isPlainSelect(sql);
    if (!reads) {
        ++changes_;
        cacheKey.clear();
        if (cacheScopes_ > 0)
            forgetCachedResults();
        // A change of the tables may change the columns the kept statements name.
        const QString word = firstWord(sql);
        if (word == QLatin1String("ALTER") || word == QLatin1String("DROP") || word == QLatin1String("CREATE"))
            finalizeStatements();
    }
    std::shared_ptr<const Recordset::Header> header;
    qint64 affected = 0;
    if (sqlite_) {
        // Statements that read are kept prepared; the rest run once.
        affected = executeSqlite(sql, rows, values, &header, reads);
    } else {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        bool ran = false;
        if (values.isEmpty()) {
            ran = q.exec(sql);
        } else if (q.prepare(sql)) {
            for (const QVariant& v : values)
                q.addBindValue(v);
            ran = q.exec();
        }
        if (!ran) {
            lastError_ = errorText(q.lastError());
            throw DbError(lastError_);
        }
        affected = q.numRowsAffected();
        if (db.driver()->hasFeature(QSqlDriver::LastInsertId)) {
            const QVariant id = q.lastInsertId();
            if (id.isValid())
                lastInsertId_ = id.toLongLong();
        }
        if (rows) {
            if (q.isSelect()) {
                const QSqlRecord rec = q.record();
                QStringList names;
                for (int i = 0; i < rec.count(); ++i)
                    names << rec.fieldName(i);
                std::vector<std::vector<QVariant>> data;
                while (q.next()) {
                    std::vector<QVariant> row;
                    row.reserve(std::size_t(rec.count()));
                    for (int i = 0; i < rec.count(); ++i)
                        row.push_back(q.value(i));
                    data.push_back(std::move(row));
                }
                if (q.lastError().isValid()) {
                    lastError_ = errorText(q.lastError());
                    throw DbError(lastError_);
                }
                header = headerOf(names);
                *rows = std::make_shared<Recordset>(header, std::make_shared<const Recordset::Rows>(std::move(data)));
            } else {
                *rows = nullptr;
            }
        }
    }
    if (rows && *rows && !cacheKey.isEmpty() && notKeptScopes_ == 0) {
        // Bounded by a rough count of bytes: a result too big to keep
        // is not kept, and a run that reads more starts afresh. Nor is one
        // that holds a long text: each statement that read it would hold a
        // copy of its own (a long rich text, read by every list of its
        // table's rows, so many times its size), where reading it again
        // costs little beside what is done with it.
        constexpr qsizetype MaxCachedBytes = qsizetype(96) << 20;
        constexpr qsizetype MaxKeptText = qsizetype(256) << 10;
        qsizetype bytes = qsizetype(sizeof(CachedResult)) + cacheKey.size() * 2;
        qsizetype longest = 0;
        for (const auto& row : *(*rows)->rows_)
            for (const QVariant& v : row) {
                const qsizetype text =
                    v.typeId() == QMetaType::QString ? static_cast<const QString*>(v.constData())->size() : 0;
                longest = std::max(longest, text);
                bytes += qsizetype(sizeof(QVariant)) + (text ? 24 + 2 * text : 0);
            }
        if (bytes <= MaxCachedBytes / 3 && longest <= MaxKeptText) {
            if (cachedBytes_ + bytes > MaxCachedBytes)
                forgetCachedResults();
            cachedBytes_ += bytes;
            cached_.insert(cacheKey, CachedResult{header, (*rows)->rows_, bytes, false});
        }
    }
    return affected < 0 ? 0 : affected;
}

void Connection::forgetCachedResults()
{
    ++changes_;
    cached_.clear();
    cachedBytes_ = 0;
}

void Connection::keepOnlyReadAgain()
{
    // The database did not change: what stays is as good as before.
    for (auto it = cached_.begin(); it != cached_.end();) {
        if (it->readAgain) {
            it->readAgain = false;
            ++it;
        } else {
            cachedBytes_ -= it->bytes;
            it = cached_.erase(it);
        }
    }
}

// --------------------------------------------------------------- QueryCache

QueryCache::QueryCache(Connection* connection) : conn_(connection)
{
    if (conn_)
        ++conn_->cacheScopes_;
}

QueryCache::~QueryCache()
{
    if (conn_ && --conn_->cacheScopes_ == 0)
        conn_->forgetCachedResults();
}

void QueryCache::KeepOnlyReadAgain()
{
    if (conn_)
        conn_->keepOnlyReadAgain();
}

ResultsNotKept::ResultsNotKept(Connection* connection) : conn_(connection)
{
    if (conn_)
        ++conn_->notKeptScopes_;
}

ResultsNotKept::~ResultsNotKept()
{
    if (conn_)
        --conn_->notKeptScopes_;
}

// -------------------------------------------------------------- Transaction

Transaction::Transaction(Connection& connection) : conn_(connection)
{
    if (!conn_.IsOpen())
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    if (conn_.txDepth_ == 0) {
        QSqlDatabase db = QSqlDatabase::database(conn_.name_, false);
        // SQLite: the write lock is taken (and waited for) at the start. A
        // transaction that read first would be refused at once when another
        // program wrote meanwhile, without the wait.
        bool begun = false;
        QString failure;
        if (db.driverName() == QLatin1String("QSQLITE")) {
            QSqlQuery begin(db);
            begun = begin.exec(QStringLiteral("BEGIN IMMEDIATE"));
            if (!begun)
                failure = errorText(begin.lastError());
        } else {
            begun = db.transaction();
            if (!begun)
                failure = errorText(db.lastError());
        }
        if (!begun) {
            conn_.lastError_ = failure;
            throw DbError(conn_.lastError_);
        }
        conn_.dropTransaction();
        outermost_ = true;
        // No box waits on the user while the database is held for this.
        conn_.holdsBoxes_ = true;
        HoldBoxes();
    }
    ++conn_.txDepth_;
    serial_ = conn_.txSerial_;
}

bool Transaction::sameTransaction() const
{
    return conn_.txDepth_ > 0 && conn_.txSerial_ == serial_;
}

Transaction::~Transaction()
{
    if (!active_ || !sameTransaction())
        return;
    if (!outermost_) {
        conn_.txFailed_ = true;
        --conn_.txDepth_;
        return;
    }
    QSqlDatabase::database(conn_.name_, false).rollback();
    conn_.dropTransaction();
    conn_.writesUndone();
    ShowHeldBoxes();
}

void Transaction::Commit()
{
    if (!active_)
        throw DbError(QStringLiteral("The transaction has already ended."));
    active_ = false;
    if (!sameTransaction())
        throw DbError(QStringLiteral("The connection was closed before the changes were saved."));
    if (!outermost_) {
        --conn_.txDepth_;
        return;
    }
    // The boxes met inside are told once it has ended, whichever way.
    struct Ended {
        ~Ended() { ShowHeldBoxes(); }
    } ended;
    QSqlDatabase db = QSqlDatabase::database(conn_.name_, false);
    QString err;
    if (conn_.txFailed_)
        err = QStringLiteral("The changes were not saved because a part of them failed.");
    else if (!db.commit())
        err = errorText(db.lastError());
    if (!err.isEmpty()) {
        // A refused commit leaves the transaction open; nothing of it may stay.
        db.rollback();
        conn_.dropTransaction();
        conn_.writesUndone();
        conn_.lastError_ = err;
        throw DbError(err);
    }
    conn_.dropTransaction();
    conn_.writesDone();
}

} // namespace platform
