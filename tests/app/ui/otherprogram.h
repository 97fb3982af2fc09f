#pragma once
// Another program writing into the database the editors under test use, on a
// connection of its own, at the moment the test chooses.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QTest>

// Runs the statement `sql` on the connection "other" to the database file
// `path`; the test fails where it is refused.
inline void OtherProgramWrites(const QString& path, const QString& sql)
{
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("other"), false);
    if (!db.isValid()) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(path);
    }
    QVERIFY(db.open());
    QSqlQuery q(db);
    QVERIFY2(q.exec(sql), qPrintable(sql + QStringLiteral(": ") + q.lastError().text()));
}
