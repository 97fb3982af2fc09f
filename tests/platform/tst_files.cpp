// Whole-file replacement: readers see the old file or the new one, the
// permissions a web server relies on, and failures reported, not hidden.
#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <utime.h>

namespace {

QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

} // namespace

class TestFiles : public QObject {
    Q_OBJECT
private slots:
    void newFileTakesTheUmask();
    void replacedFileKeepsItsPermissions();
    void failureLeavesTheOldFileAndNoLeftovers();
    void sameBytesLeaveTheFileAlone();
};

void TestFiles::newFileTakesTheUmask()
{
    QTemporaryDir dir;
    const mode_t old = ::umask(027);
    const QString path = dir.filePath(QStringLiteral("page.html"));
    const QString error = platform::ReplaceFile(path, "<P>ä</P>");
    ::umask(old);
    QCOMPARE(error, QString());
    QCOMPARE(read(path), QByteArray("<P>ä</P>"));
    QCOMPARE(modeOf(path), mode_t(0640));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("page.html")});
}

void TestFiles::replacedFileKeepsItsPermissions()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.html"));
    QCOMPARE(platform::ReplaceFile(path, "old"), QString());
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0604) == 0);
    QCOMPARE(platform::ReplaceFile(path, "new, and longer"), QString());
    QCOMPARE(read(path), QByteArray("new, and longer"));
    QCOMPARE(modeOf(path), mode_t(0604));
}

void TestFiles::failureLeavesTheOldFileAndNoLeftovers()
{
    QTemporaryDir dir;
    // A missing folder: nothing can be written.
    QVERIFY(!platform::ReplaceFile(dir.filePath(QStringLiteral("gone/page.html")), "new").isEmpty());
    // A folder in the file's place: the new file cannot be renamed over it,
    // and its temporary copy goes.
    const QString path = dir.filePath(QStringLiteral("page.html"));
    QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
    QVERIFY(!platform::ReplaceFile(path, "new").isEmpty());
    QVERIFY(QFileInfo(path + QStringLiteral("/inside")).isDir());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestFiles::sameBytesLeaveTheFileAlone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.html"));
    const QByteArray name = QFile::encodeName(path);
    QCOMPARE(platform::ReplaceFile(path, "<P>one</P>"), QString());
    const utimbuf past{1000000000, 1000000000};
    QVERIFY(::utime(name.constData(), &past) == 0);
    struct stat before {};
    QVERIFY(::stat(name.constData(), &before) == 0);

    QCOMPARE(platform::ReplaceFile(path, "<P>one</P>"), QString());
    struct stat after {};
    QVERIFY(::stat(name.constData(), &after) == 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mtime, before.st_mtime);

    // Same size, other bytes: replaced.
    QCOMPARE(platform::ReplaceFile(path, "<P>two</P>"), QString());
    QCOMPARE(read(path), QByteArray("<P>two</P>"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("page.html")});
}

QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
