// Builds the template database from the schema and seed scripts:
//   vorn_mktemplate OUTPUT SQL_FOLDER ADMIN_NAME ADMIN_PASSWORD
#include "core/password.h"
#include "data/templateschema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

namespace {

// Gives back the exit code 1, so callers can return it or keep it in rc.
int fail(const QString& what)
{
    std::fprintf(stderr, "vorn_mktemplate: %s\n", qUtf8Printable(what));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return fail(QStringLiteral("usage: vorn_mktemplate OUTPUT SQL_FOLDER ADMIN_NAME ADMIN_PASSWORD"));
    const QString output = args[1];
    // The work is done on a temporary file, so an existing OUTPUT stays as it is until every
    // checked step has succeeded.
    const QString temp = output + QStringLiteral(".tmp");
    // SQLite would open a leftover file as it is, and the scripts would then run on top of its
    // tables.
    QFile::remove(temp);
    int rc = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("t"));
        db.setDatabaseName(temp);
        if (!db.open())
            return fail(db.lastError().text());
        const QDir dir(args[2]);
        // Scripts run in the order of their names, compared as text: "10.sql" comes before
        // "2.sql".
        for (const QString& name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                return fail(QStringLiteral("cannot read ") + f.fileName());
            // The SQLite driver runs one statement per exec, so each script is split first.
            for (const QString& st : dba::SqlScriptStatements(QString::fromUtf8(f.readAll()))) {
                QSqlQuery q(db);
                if (!q.exec(st)) {
                    rc = fail(name + QStringLiteral(": ") + q.lastError().text() + QStringLiteral("\n") + st);
                    break;
                }
            }
            if (rc)
                break;
        }
        if (!rc) {
            const QString hash = vrn_main::HashPassword(args[4]);
            QSqlQuery q(db);
            q.prepare(QStringLiteral("UPDATE [User] SET [Name] = ?, [Password] = ? WHERE [ID] = 1"));
            q.addBindValue(args[3]);
            q.addBindValue(hash);
            // Exactly one row must change: 0 means the scripts made no [User] row with [ID] 1.
            if (hash.isEmpty() || !q.exec() || q.numRowsAffected() != 1)
                rc = fail(QStringLiteral("cannot set the administrator's login: ") + q.lastError().text());
        }
        if (!rc) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("VACUUM"));
        }
        db.close();
    }
    // The connection may be removed only when no QSqlDatabase or QSqlQuery uses it any more, hence
    // the block above.
    QSqlDatabase::removeDatabase(QStringLiteral("t"));
    if (rc) {
        QFile::remove(temp);
        return rc;
    }
    // QFile::rename does not overwrite, so the old file has to go first.
    QFile::remove(output);
    if (!QFile::rename(temp, output))
        return fail(QStringLiteral("cannot write ") + output);
    return 0;
}
