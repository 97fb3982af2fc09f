// Whole-file replacement: readers see the old file or the new one, the
// permissions a web server relies on, and failures reported, not hidden.
#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <QCryptographicHash>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>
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
    void replacedFileKeepsItsPermissions_data();
    void replacedFileKeepsItsPermissions();
    void failureLeavesTheOldFileAndNoLeftovers();
    void sameBytesLeaveTheFileAlone();
    void misfitsBelowARoot_data();
    void misfitsBelowARoot();
    void writerDecidesByTheFileThere();
    void onlyTheProgramsOwnFileIsDated_data();
    void onlyTheProgramsOwnFileIsDated();
    void heldFoldersAreOpenedOnce();
    void heldFolderSwappedForALink();
    void heldFolderGoneFromItsPath_data();
    void heldFolderGoneFromItsPath();
    void writeIntoRemovedHeldFolder_data();
    void writeIntoRemovedHeldFolder();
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

void TestFiles::replacedFileKeepsItsPermissions_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::newRow("others may read") << 0604 << 0604;
    QTest::newRow("group may write") << 0664 << 0664;
    QTest::newRow("set-user") << 04755 << 0755;
    QTest::newRow("set-group") << 02640 << 0640;
    QTest::newRow("both, and sticky") << 07777 << 0777;
}

// Who may read a page stays as the site's owner set it; no bit that makes a
// file run as another user survives a page written over it.
void TestFiles::replacedFileKeepsItsPermissions()
{
    QFETCH(int, before);
    QFETCH(int, after);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.html"));
    QCOMPARE(platform::ReplaceFile(path, "old"), QString());
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(before)) == 0);
    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
    if ((st.st_mode & 07777) != mode_t(before))
        QSKIP("the file system keeps no such bits");
    QCOMPARE(platform::ReplaceFile(path, "new, and longer"), QString());
    QCOMPARE(read(path), QByteArray("new, and longer"));
    QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
    QCOMPARE(st.st_mode & 07777, mode_t(after));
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

void TestFiles::misfitsBelowARoot_data()
{
    QTest::addColumn<QString>("misfit");
    QTest::newRow("link to a file outside") << "file link";
    QTest::newRow("link to a folder outside") << "folder link";
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("folder") << "folder";
    QTest::newRow("folder on the way a link") << "linked folder";
}

// Whatever stands in a file's place, or in its folder's, nothing outside the
// root is read, written or removed through it, and nothing blocks.
void TestFiles::misfitsBelowARoot()
{
    QFETCH(QString, misfit);
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root"));
    const QString outside = dir.filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/sub")) && QDir().mkpath(outside));
    QVERIFY(platform::ReplaceFile(outside + QStringLiteral("/page.html"), "private <!--mark-->").isEmpty());
    const QString place = root + QStringLiteral("/sub/page.html");
    if (misfit == QLatin1String("file link"))
        QVERIFY(QFile::link(outside + QStringLiteral("/page.html"), place));
    else if (misfit == QLatin1String("folder link"))
        QVERIFY(QFile::link(outside, place));
    else if (misfit == QLatin1String("fifo"))
        QVERIFY(::mkfifo(QFile::encodeName(place).constData(), 0644) == 0);
    else if (misfit == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(place));
    else {
        QVERIFY(QDir(root + QStringLiteral("/sub")).removeRecursively());
        QVERIFY(QFile::link(outside, root + QStringLiteral("/sub")));
    }
    const auto digest = [&] {
        QByteArray all;
        for (const QString& f : QDir(outside).entryList(QDir::Files | QDir::Hidden))
            all += f.toUtf8() + read(outside + QLatin1Char('/') + f);
        return QCryptographicHash::hash(all, QCryptographicHash::Sha256);
    };
    const QByteArray before = digest();
    const QString relative = QStringLiteral("sub/page.html");
    const bool linkedFolder = misfit == QLatin1String("linked folder");

    const platform::ReadOutcome in = platform::ReadBelow(root, relative, 1 << 20);
    QVERIFY(in.bytes.isEmpty());
    QVERIFY2(!in.error.isEmpty(), qPrintable(misfit));
    QCOMPARE(platform::RemoveBelowIf(root, relative, 4096, [](const QByteArray&) { return true; }),
             linkedFolder ? platform::RemoveOutcome::Kept : platform::RemoveOutcome::NotOurs);
    QVERIFY(!platform::SetFileTimeBelow(root, relative, QDateTime::currentDateTime(), 64,
                                        [](const QByteArray&) { return true; })
                 .isEmpty());
    const platform::ReadOutcome head = platform::ReadHeadBelow(root, relative, 64);
    QVERIFY(head.bytes.isEmpty() && !head.error.isEmpty());
    // The writer's look at what stands there reads nothing through it.
    std::optional<QByteArray> seen = QByteArray("not asked");
    platform::WriteBelow(root, relative, "page", [&](const platform::FoundEntry& found) {
        seen = found.head(64);
        return false;
    });
    QVERIFY(!seen || *seen == "not asked");
    QCOMPARE(digest(), before);

    // Refused unless the caller takes back what stands there; a folder, or a
    // file behind a linked folder, never.
    const platform::WriteOutcome refused =
        platform::WriteBelow(root, relative, "page", [](platform::EntryKind) { return false; });
    QVERIFY(!refused.error.isEmpty());
    const platform::WriteOutcome taken =
        platform::WriteBelow(root, relative, "page", [](platform::EntryKind) { return true; });
    QCOMPARE(digest(), before);
    const bool replaceable = misfit != QLatin1String("folder") && !linkedFolder;
    QCOMPARE(taken.error.isEmpty(), replaceable);
    if (replaceable) {
        QCOMPARE(platform::ReadBelow(root, relative, 100).bytes, QByteArray("page"));
        QVERIFY(!QFileInfo(place).isSymLink());
    }
    if (linkedFolder) {
        QCOMPARE(platform::LookBelow(root, relative).kind, platform::EntryKind::Blocked);
        QVERIFY2(taken.error.contains(QStringLiteral("symbolic link")), qPrintable(taken.error));
        QVERIFY(!platform::MakeFoldersBelow(root, QStringLiteral("sub/deeper")).isEmpty());
        QVERIFY(!QFileInfo::exists(outside + QStringLiteral("/deeper")));
    }
    // No new file is left beside it.
    QCOMPARE(QDir(root + QStringLiteral("/sub")).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".part")),
             QStringList());
}

// A regular file in the target's place: the writer is shown its first
// bytes, and replaces it only when told to.
void TestFiles::writerDecidesByTheFileThere()
{
    QTemporaryDir dir;
    QVERIFY(platform::ReplaceFile(dir.filePath(QStringLiteral("page.html")), "<!--mark--> and more").isEmpty());
    QCOMPARE(platform::ReadHeadBelow(dir.path(), QStringLiteral("page.html"), 11).bytes, QByteArray("<!--mark-->"));
    const auto write = [&](const QByteArray& bytes) {
        return platform::WriteBelow(dir.path(), QStringLiteral("page.html"), bytes, [](const platform::FoundEntry& found) {
            const std::optional<QByteArray> head = found.head(11);
            return found.kind == platform::EntryKind::File && head && *head == "<!--mark-->";
        });
    };
    QCOMPARE(write("<!--mark--> anew").error, QString());
    QCOMPARE(read(dir.filePath(QStringLiteral("page.html"))), QByteArray("<!--mark--> anew"));
    QVERIFY(platform::ReplaceFile(dir.filePath(QStringLiteral("page.html")), "the user's").isEmpty());
    const platform::WriteOutcome refused = write("<!--mark--> again");
    QCOMPARE(refused.found, platform::EntryKind::File);
    QVERIFY(refused.error.contains(QStringLiteral("did not write")));
    QCOMPARE(read(dir.filePath(QStringLiteral("page.html"))), QByteArray("the user's"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("page.html")});
}

void TestFiles::onlyTheProgramsOwnFileIsDated_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("dated");
    QTest::newRow("the program's") << "ours" << true;
    QTest::newRow("the user's, without the mark") << "user's" << false;
    QTest::newRow("a hard link to a file outside") << "hard link" << false;
    QTest::newRow("a link to a file outside") << "link" << false;
}

// Only a file with the program's mark and no other name has its time set:
// nothing outside the folder changes through a hard link in it.
void TestFiles::onlyTheProgramsOwnFileIsDated()
{
    QFETCH(QString, file);
    QFETCH(bool, dated);
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root"));
    const QString outside = dir.filePath(QStringLiteral("outside.html"));
    QVERIFY(QDir().mkpath(root));
    const QString place = root + QStringLiteral("/tree.html");
    QVERIFY(platform::ReplaceFile(outside, "<!--mark--> private").isEmpty());
    if (file == QLatin1String("ours"))
        QVERIFY(platform::ReplaceFile(place, "<!--mark--> ours").isEmpty());
    else if (file == QLatin1String("user's"))
        QVERIFY(platform::ReplaceFile(place, "the user's").isEmpty());
    else if (file == QLatin1String("hard link"))
        QVERIFY(::link(QFile::encodeName(outside).constData(), QFile::encodeName(place).constData()) == 0);
    else
        QVERIFY(QFile::link(outside, place));
    const utimbuf past{1000000000, 1000000000};
    QVERIFY(::utime(QFile::encodeName(outside).constData(), &past) == 0);
    if (file != QLatin1String("link"))
        QVERIFY(::utime(QFile::encodeName(place).constData(), &past) == 0);

    const QDateTime when = QDateTime::fromSecsSinceEpoch(1500000000);
    const QString error = platform::SetFileTimeBelow(root, QStringLiteral("tree.html"), when, 11,
                                                     [](const QByteArray& head) { return head == "<!--mark-->"; });
    QCOMPARE(error.isEmpty(), dated);
    QCOMPARE(QFileInfo(outside).lastModified().toSecsSinceEpoch(), qint64(1000000000));
    if (file != QLatin1String("link"))
        QCOMPARE(QFileInfo(place).lastModified().toSecsSinceEpoch(), dated ? qint64(1500000000) : qint64(1000000000));
    if (file == QLatin1String("hard link"))
        QVERIFY2(error.contains(QStringLiteral("hard link")), qPrintable(error));

    // The reader tells how many names a file it read has.
    const platform::ReadOutcome in = platform::ReadBelow(root, QStringLiteral("tree.html"), 100);
    if (in.kind == platform::EntryKind::File)
        QCOMPARE(in.links, file == QLatin1String("hard link") ? qint64(2) : qint64(1));
}

// While held, a folder is opened once for every file reached in it; a page
// is then written with one open (its new file) and rewritten with two (the
// old one read once for its head and the comparison, and the new one).
void TestFiles::heldFoldersAreOpenedOnce()
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root"));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/a/b")));
    constexpr int Files = 30;
    const auto opens = [] { return platform::CountFiles().opened; };
    const auto writeAll = [&](const QByteArray& text) {
        for (int i = 0; i < Files; ++i) {
            const QString relative = QStringLiteral("a/b/page%1.html").arg(i);
            const platform::WriteOutcome out =
                platform::WriteBelow(root, relative, text, [](const platform::FoundEntry& found) {
                    const std::optional<QByteArray> head = found.head(64);
                    return head && head->startsWith("<!--mark-->");
                });
            if (!out.error.isEmpty() || platform::LookBelow(root, relative).kind != platform::EntryKind::File)
                return false;
        }
        return true;
    };
    quint64 before = opens();
    {
        platform::HeldFolders held(root);
        QVERIFY(writeAll("<!--mark--> one"));
        // The root and its two folders once, then one new file a page.
        QCOMPARE(opens() - before, quint64(3 + Files));
        before = opens();
        QVERIFY(writeAll("<!--mark--> one"));
        QCOMPARE(opens() - before, quint64(Files));
        before = opens();
        QVERIFY(writeAll("<!--mark--> two, longer"));
        QCOMPARE(opens() - before, quint64(2 * Files));
        before = opens();
        QVERIFY(writeAll(QByteArray("<!--mark--> ") + QByteArray(100 * 1024, 'x')));
        QCOMPARE(opens() - before, quint64(2 * Files));
    }
    QCOMPARE(read(root + QStringLiteral("/a/b/page7.html")).size(), 12 + 100 * 1024);
    // Not held: the folders are opened again for each file.
    before = opens();
    QVERIFY(writeAll("<!--mark--> three"));
    QVERIFY(opens() - before >= quint64(4 * Files));
}

// A held folder moved away and replaced by a link to a folder outside:
// what the run writes goes on into the folder it opened and checked, never
// through the link, and a folder made anew after the hold is used afresh.
void TestFiles::heldFolderSwappedForALink()
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root"));
    const QString outside = dir.filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/sub")) && QDir().mkpath(outside));
    const auto write = [&](const QByteArray& text) {
        return platform::WriteBelow(root, QStringLiteral("sub/page.html"), text, [](platform::EntryKind) { return true; });
    };
    {
        platform::HeldFolders held(root);
        QCOMPARE(write("first").error, QString());
        QVERIFY(QDir().rename(root + QStringLiteral("/sub"), root + QStringLiteral("/moved")));
        QVERIFY(QFile::link(outside, root + QStringLiteral("/sub")));
        QCOMPARE(write("second").error, QString());
        QCOMPARE(platform::ReadBelow(root, QStringLiteral("sub/page.html"), 100).bytes, QByteArray("second"));
    }
    QCOMPARE(read(root + QStringLiteral("/moved/page.html")), QByteArray("second"));
    QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    // After the hold, the link is met again, and refused.
    const platform::WriteOutcome refused = write("third");
    QVERIFY2(refused.error.contains(QStringLiteral("symbolic link")), qPrintable(refused.error));
    QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

namespace {

// What is done to the held folders "a/b" (and "a/c") of a root.
enum class Gone { Untouched, Moved, Removed, Link, Folder, ParentMoved, RootMoved };

bool act(Gone gone, const QString& root, const QString& away)
{
    const QString b = root + QStringLiteral("/a/b");
    switch (gone) {
    case Gone::Untouched:
        return true;
    case Gone::Moved:
        return QDir().rename(b, away);
    case Gone::Removed:
        return QDir(b).removeRecursively();
    case Gone::Link:
        return QDir().rename(b, away) && QFile::link(away, b);
    case Gone::Folder:
        return QDir().rename(b, away) && QDir().mkpath(b);
    case Gone::ParentMoved:
        return QDir().rename(root + QStringLiteral("/a"), away);
    case Gone::RootMoved:
        return QDir().rename(root, away);
    }
    return false;
}

// The names in a folder, hidden ones too.
QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

Q_DECLARE_METATYPE(Gone)
Q_DECLARE_METATYPE(platform::EntryKind)

void TestFiles::heldFolderGoneFromItsPath_data()
{
    QTest::addColumn<Gone>("gone");
    QTest::addColumn<QString>("told"); // the folder told gone, "-" for none
    QTest::addColumn<platform::EntryKind>("now");
    QTest::addColumn<bool>("removed");
    QTest::newRow("untouched") << Gone::Untouched << QStringLiteral("-") << platform::EntryKind::Missing << false;
    QTest::newRow("moved") << Gone::Moved << QStringLiteral("a/b") << platform::EntryKind::Missing << false;
    QTest::newRow("removed") << Gone::Removed << QStringLiteral("a/b") << platform::EntryKind::Missing << true;
    QTest::newRow("link") << Gone::Link << QStringLiteral("a/b") << platform::EntryKind::Link << false;
    QTest::newRow("folder") << Gone::Folder << QStringLiteral("a/b") << platform::EntryKind::Folder << false;
    QTest::newRow("parent moved") << Gone::ParentMoved << QStringLiteral("a") << platform::EntryKind::Missing << false;
    QTest::newRow("root moved") << Gone::RootMoved << QString() << platform::EntryKind::Missing << false;
}

// A held folder moved, removed or replaced is told by the check, once, with
// what lies at its path now; from then on its files are reached at its path,
// never in the folder that went or through what took its place.
void TestFiles::heldFolderGoneFromItsPath()
{
    QFETCH(Gone, gone);
    QFETCH(QString, told);
    QFETCH(platform::EntryKind, now);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root"));
    const QString away = dir.filePath(QStringLiteral("away"));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/a/b")) && QDir().mkpath(root + QStringLiteral("/a/c")));
    const auto write = [&](const QString& relative) {
        return platform::WriteBelow(root, relative, "page", [](platform::EntryKind) { return true; }).error;
    };
    platform::HeldFolders held(root);
    QCOMPARE(write(QStringLiteral("a/b/one.html")), QString());
    QCOMPARE(write(QStringLiteral("a/c/one.html")), QString());
    QVERIFY(act(gone, root, away));
    const std::vector<platform::FolderGone> found = platform::CheckHeldFolders(root);
    if (told == QLatin1String("-")) {
        QCOMPARE(found.size(), size_t(0));
    } else {
        QCOMPARE(found.size(), size_t(1));
        QCOMPARE(found[0].relative, told);
        QCOMPARE(found[0].now, now);
        QCOMPARE(found[0].removed, removed);
        QVERIFY(!found[0].reopened);
    }
    // One check tells it: the folder was let go.
    QCOMPARE(platform::CheckHeldFolders(root).size(), size_t(0));

    // Written at its path where a folder is there, else refused.
    const QStringList before = namesIn(away);
    const QString error = write(QStringLiteral("a/b/two.html"));
    const QString atPath = root + QStringLiteral("/a/b/two.html");
    const bool folderThere = QFileInfo(root + QStringLiteral("/a/b")).isDir()
                             && !QFileInfo(root + QStringLiteral("/a/b")).isSymLink();
    QCOMPARE(error.isEmpty(), folderThere);
    QCOMPARE(QFileInfo(atPath).isFile(), folderThere);
    QCOMPARE(namesIn(away), before);
    if (gone == Gone::Moved || gone == Gone::Link || gone == Gone::Folder)
        QCOMPARE(namesIn(away), QStringList{QStringLiteral("one.html")});
}

void TestFiles::writeIntoRemovedHeldFolder_data()
{
    QTest::addColumn<QString>("removed");
    QTest::newRow("its folder") << QStringLiteral("a/b");
    QTest::newRow("the folder above") << QStringLiteral("a");
}

// A write into a held folder that was removed finds it gone at once: the
// folder is made anew at its path and the file written there, and the check
// tells the folder once, as found by a write.
void TestFiles::writeIntoRemovedHeldFolder()
{
    QFETCH(QString, removed);
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root"));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/a/b")));
    const auto write = [&](const QString& relative) {
        return platform::WriteBelow(root, relative, "page", [](platform::EntryKind) { return true; }).error;
    };
    platform::HeldFolders held(root);
    QCOMPARE(write(QStringLiteral("a/b/one.html")), QString());
    QVERIFY(QDir(root + QLatin1Char('/') + removed).removeRecursively());
    QCOMPARE(write(QStringLiteral("a/b/two.html")), QString());
    QCOMPARE(write(QStringLiteral("a/b/three.html")), QString());
    QCOMPARE(namesIn(root + QStringLiteral("/a/b")), (QStringList{QStringLiteral("three.html"), QStringLiteral("two.html")}));
    const std::vector<platform::FolderGone> found = platform::CheckHeldFolders(root);
    QCOMPARE(found.size(), size_t(1));
    QCOMPARE(found[0].relative, removed);
    QVERIFY(found[0].removed);
    QVERIFY(found[0].reopened);
    // The folder made anew is held, and stays where it is.
    QCOMPARE(platform::CheckHeldFolders(root).size(), size_t(0));
}

QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
