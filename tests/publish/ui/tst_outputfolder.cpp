// The output folder is the user's too, and others may write in it: links,
// FIFOs, folders and the user's own files in the place of the site's files,
// a record of written files that is no record, and reads of the database
// that fail. Every run, and the approvals that copy pages, stay inside the
// folder, end, name what they met, replace no file of the user's, and
// remove no page for what they could not read; a site of an older version,
// or one a stopped run left, is updated.
#include "app/ui/wiring.h"
#include "changes/approval.h"
#include "changes/ownership.h"
#include "core/services.h"
#include "core/state.h"
#include "data/templateschema.h"
#include "meetings/meetings.h"
#include "pages/documents.h"
#include "platform/files.h"
#include "platform/prompter.h"
#include "publish/layout.h"
#include "publish/written.h"
#include "testsupport.h"
#include "users/rights.h"
#include "changesfixture.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utime.h>

using namespace changesfixture;

namespace {

// Ends the test program with a message when what it guards has not ended
// within `seconds`: a run blocked on a file of the output folder would
// otherwise hold the test until CI's own limit, saying nothing.
class HangGuard {
public:
    explicit HangGuard(int seconds)
        : thread_([this, seconds] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!ended_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
                  std::fputs("A run did not end: a file in the output folder blocked it.\n", stderr);
                  std::abort();
              }
          })
    {
    }
    ~HangGuard()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        thread_.join();
    }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread thread_;
};

// A fingerprint of every name and byte below a folder, links not followed.
QByteArray treeDigest(const QString& root)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QStringList names;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << it.next();
    names.sort();
    for (const QString& name : names) {
        hash.addData(name.toUtf8());
        const QFileInfo info(name);
        if (info.isFile() && !info.isSymLink())
            hash.addData(readAll(name));
    }
    return hash.result();
}

// The files the record of a site names as written, in its order; with
// `ahead`, those it lists as about to be written instead (on lines that
// begin with a tab).
QStringList recordedFiles(const QString& site, bool ahead = false)
{
    QStringList files;
    const QList<QByteArray> lines = readAll(site + QLatin1Char('/') + QLatin1String(publish::WrittenRecordName)).split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (!lines[i].isEmpty() && lines[i].startsWith('\t') == ahead)
            files << QString::fromUtf8(lines[i].mid(ahead ? 1 : 0));
    return files;
}

// The kind of a file of the record: its folder and name without numbers.
QString kindOf(const QString& file)
{
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    return QString(file).replace(digits, QStringLiteral("#"));
}

// Writes the record of a site anew with `files` alone.
bool writeRecord(const QString& site, const QStringList& files)
{
    return testsupport::WriteFile(site + QLatin1Char('/') + QLatin1String(publish::WrittenRecordName),
                                  QByteArray(publish::WrittenRecordHeading) + '\n' + files.join(QLatin1Char('\n')).toUtf8()
                                      + '\n');
}

// What may stand in a file's place in the output folder instead of it.
enum Misfit { LinkToFile, LinkToFolder, Fifo, Folder, MisfitKinds };

const char* const MisfitNames[] = {"a link to a file outside", "a link to a folder outside", "a FIFO", "a folder"};

// Puts `misfit` at `path`, its links to `outside`'s file and folder.
bool placeMisfit(const QString& path, Misfit misfit, const QString& outside)
{
    if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
    switch (misfit) {
    case LinkToFile:
        return QFile::link(outside + QStringLiteral("/private.html"), path);
    case LinkToFolder:
        return QFile::link(outside + QStringLiteral("/folder"), path);
    case Fifo:
        return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
    case Folder:
        return QDir().mkpath(path) && testsupport::WriteFile(path + QStringLiteral("/own.txt"), "the user's");
    case MisfitKinds:
        break;
    }
    return false;
}

// The peak memory of this process so far, in kilobytes.
long peakKilobytes()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Every owner of the process and of the document approves their changes.
void approveAll(qint32 process, qint32 document)
{
    for (const auto kind : {vrn_changes::ProcessItem, vrn_changes::DocumentItem})
        for (const auto& w : vrn_changes::OutstandingApprovals(kind, QString())) {
            dba::OwnershipRecord owner;
            owner.User = w.user;
            if (w.kind == vrn_changes::ProcessItem && w.id == process)
                vrn_changes::Process_ApproveChanges(owner, w.id);
            else if (w.kind == vrn_changes::DocumentItem && w.id == document)
                vrn_changes::Document_ApproveChanges(owner, w.id);
        }
}

} // namespace

class TestOutputFolder : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void misfitsInTheOutputFolder();
    void usersFilesAtPagesPlaces();
    void olderSitesMarkedPagesAreUpdated();
    void stoppedRunLeavesItsPagesRecorded_data();
    void stoppedRunLeavesItsPagesRecorded();
    void aLinkIsNoPage_data();
    void aLinkIsNoPage();
    void recordThatIsNoRecord_data();
    void recordThatIsNoRecord();
    void failedReadsRemoveNoPage();
    void onlyTheProgramsOwnFilesChange();
    void opensPerFileWritten();
    void folderGoneDuringRun_data();
    void folderGoneDuringRun();
    void cleanup();

private:
    QString site() const { return work_.filePath(QStringLiteral("site")); }
    QString outsideList() const { return work_.filePath(QStringLiteral("outside/list.txt")); }
    void openCopy(const QString& from, const QString& path) { OpenCopy(from, path); }
    void publishInto(bool all) { PublishInto(site(), all); }
    // A full run as the publish dialog starts it (site files put back).
    QStringList publishAllFromDialog();
    // Takes the sample of the record's files, and learns which of them a
    // full run writes.
    void takeSample();
    QTemporaryDir work_;
    QString base_;
    QString baseSite_;
    // One file of each kind of the record (its folder and name without
    // numbers), picked with the seed; those of them that a full run writes
    // (the others: the skeleton's files, which stay where they are, and old
    // versions, which only approvals write).
    static constexpr quint32 SampleSeed = 20261215;
    QStringList sample_;
    QSet<QString> writtenByRun_;
};

void TestOutputFolder::initTestCase()
{
    const QString generated = work_.filePath(QStringLiteral("generated.db"));
    GenerateSystem(generated, site(),
                   {QStringLiteral("--audits"), QStringLiteral("20"), QStringLiteral("--updates"), QStringLiteral("30"),
                    QStringLiteral("--actions"), QStringLiteral("10")});
    if (QTest::currentTestFailed())
        return;
    base_ = work_.filePath(QStringLiteral("published.db"));
    openCopy(generated, base_);
    publishInto(true);
    dba::DBAConnection->Close();
    baseSite_ = work_.filePath(QStringLiteral("published"));
    QVERIFY(QDir().rename(site(), baseSite_));
    QVERIFY(filesBelow(baseSite_).size() > 100);
    takeSample();
}

void TestOutputFolder::takeSample()
{
    QMap<QString, QStringList> byKind;
    for (const QString& file : recordedFiles(baseSite_))
        byKind[kindOf(file)] << file;
    QRandomGenerator pick(SampleSeed);
    for (const QStringList& files : std::as_const(byKind))
        sample_ << files[int(pick.bounded(quint32(files.size())))];
    // Every folder the record names is in the sample.
    QSet<QString> folders;
    for (const QString& file : recordedFiles(baseSite_))
        folders.insert(QFileInfo(file).path());
    for (const QString& file : std::as_const(sample_))
        folders.remove(QFileInfo(file).path());
    QVERIFY2(folders.isEmpty(), qPrintable(QStringList(folders.values()).join(QStringLiteral(", "))));
    // Those a full run writes: what it puts back where they were taken away.
    QVERIFY(copyTree(baseSite_, site()));
    openCopy(base_, work_.filePath(QStringLiteral("sample.db")));
    for (const QString& file : std::as_const(sample_))
        QVERIFY(QFile::remove(site() + QLatin1Char('/') + file));
    publishAllFromDialog();
    const QDir skeleton(publish::SkeletonFolder());
    for (const QString& file : std::as_const(sample_))
        if (QFileInfo::exists(site() + QLatin1Char('/') + file) && !skeleton.exists(file))
            writtenByRun_.insert(file);
    QVERIFY(writtenByRun_.size() > 20);
    cleanup();
}

QStringList TestOutputFolder::publishAllFromDialog()
{
    const vrn_main::BrowserTarget browser = vrn_main::InstallBrowser({});
    platform::ScopedScriptedPrompter boxes;
    vrn_main::Features().RunStartupSteps(vrn_main::StartupStep::InitPublishing);
    publish::CarryOutPublishChoice(publish::PublishOption::RepublishAll, false);
    vrn_main::InstallBrowser(browser);
    return publish::PublishRun.PublishErrors;
}

// Files of the site replaced by links to a file and a folder outside it, a
// FIFO and a folder: a sample of every kind of file the record names, in
// every folder. A full run, a run of changes and the approval of a process
// and of a document end, read and write nothing outside the site, name each
// misfit they meet, and leave a folder of the user's as it is.
void TestOutputFolder::misfitsInTheOutputFolder()
{
    QVERIFY(copyTree(baseSite_, site()));
    openCopy(base_, work_.filePath(QStringLiteral("misfits.db")));
    const QString outside = work_.filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(outside + QStringLiteral("/folder")));
    QVERIFY(testsupport::WriteFile(outside + QStringLiteral("/private.html"), "PRIVATE <!--HTML_Procedure()-->"));
    QVERIFY(testsupport::WriteFile(outside + QStringLiteral("/folder/inside.html"), "PRIVATE TOO"));

    // Up to one file of each misfit for each kind of file of the record (its
    // folder and name without numbers), the kinds taken in turn.
    QMap<QString, QStringList> byKind;
    for (const QString& file : recordedFiles(site()))
        byKind[kindOf(file)] << file;
    QVERIFY(byKind.size() > 20);
    QMap<QString, Misfit> placed;
    int turn = 0;
    for (const QStringList& files : std::as_const(byKind)) {
        for (int i = 0; i < std::min<int>(int(files.size()), MisfitKinds); ++i)
            placed.insert(files[i], Misfit((turn + i) % MisfitKinds));
        ++turn;
    }
    for (auto it = placed.cbegin(); it != placed.cend(); ++it)
        QVERIFY2(placeMisfit(site() + QLatin1Char('/') + it.key(), it.value(), outside), qPrintable(it.key()));
    const QByteArray before = treeDigest(outside);

    HangGuard guard(900);
    QStringList errors = publishAllFromDialog();
    QVERIFY(!errors.isEmpty());
    // A link or FIFO replaced where the program wrote is a notice: its page
    // was written.
    QStringList notices = publish::PublishRun.PublishNotices;
    processSaved();
    publishInto(false);
    errors << publish::PublishRun.PublishErrors;
    notices << publish::PublishRun.PublishNotices;
    QVERIFY(!notices.isEmpty());
    for (const QString& line : std::as_const(errors))
        QVERIFY2(!line.contains(QStringLiteral("it was replaced")), qPrintable(line));
    errors << notices;

    // Each misfit: a link or FIFO where the program wrote a file is replaced
    // and named; a folder stays, with the user's file, and the file it
    // stands for is named as not written.
    const QString all = errors.join(QLatin1Char('\n'));
    QStringList unnamed;
    for (auto it = placed.cbegin(); it != placed.cend(); ++it) {
        const QString path = site() + QLatin1Char('/') + it.key();
        const QFileInfo now(path);
        if (it.value() == Folder) {
            QVERIFY2(now.isDir() && QFileInfo::exists(path + QStringLiteral("/own.txt")), qPrintable(it.key()));
            if (!all.contains(QLatin1Char('"') + path + QLatin1Char('"')))
                unnamed << it.key() + QStringLiteral(" (") + QLatin1String(MisfitNames[it.value()]) + QLatin1Char(')');
        } else if (now.isFile() && !now.isSymLink()) {
            if (!all.contains(QStringLiteral("The file \"") + path + QStringLiteral("\" was ")))
                unnamed << it.key() + QStringLiteral(" (") + QLatin1String(MisfitNames[it.value()]) + QLatin1Char(')');
        } else {
            // Not written by any of the runs (an old version): left as it is.
            QVERIFY2(!all.contains(QLatin1Char('"') + path + QLatin1Char('"')) || now.exists() || now.isSymLink(),
                     qPrintable(it.key()));
        }
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", ")) + QStringLiteral("\n---\n") + all));

    // The approvals: the process's old version where a link to the private
    // file stands, the document's page where a FIFO stands.
    platform::ScopedScriptedPrompter boxes;
    const qint32 process = number(QStringLiteral(
        "SELECT MIN(p.[ID]) FROM [Quality Procedures] p WHERE p.[Draft]=0 AND EXISTS (SELECT 1 FROM [Ownership] o "
        "WHERE o.[Type]='P' AND o.[Procedure ID]=p.[ID] AND o.[Approves Changes]<>0)"));
    saveProcess(process);
    const QString oldProcess = publish::GetFileName(
        publish::OldProcessPage, process,
        number(QStringLiteral("SELECT [Revision] FROM [Quality Procedures] WHERE [ID]=%1").arg(process)) - 1);
    QVERIFY(placeMisfit(oldProcess, LinkToFile, outside));
    const qint32 document = ownedDocument();
    dba::DocumentsRecord d;
    d.ID = document;
    QVERIFY(dba::GetDocuments(d));
    const QString documentName = vrn_pages::DocumentPageName(d);
    QVERIFY(!documentName.isEmpty());
    const QString documentPage = site() + QStringLiteral("/documents/") + documentName;
    // The program's page, or a place it never wrote (a document out of the tree).
    const bool documentRecorded = recordedFiles(site()).contains(QStringLiteral("documents/") + documentName);
    QVERIFY(placeMisfit(documentPage, Fifo, outside));
    documentSaved();
    approveAll(process, document);
    QCOMPARE(treeDigest(outside), before);
    // The process's approval stopped at the link, and said so.
    QCOMPARE(number(QStringLiteral("SELECT [Approved] FROM [Quality Procedures] WHERE [ID]=%1").arg(process)), 0);
    QVERIFY(QFileInfo(oldProcess).isSymLink());
    const QString stop = boxes->messages().join(QLatin1Char('\n'));
    QVERIFY2(stop.contains(QStringLiteral("could not be kept as the old version")) && stop.contains(QStringLiteral("symbolic link")),
             qPrintable(stop));
    // The document's page was written over the FIFO where the program wrote
    // it before, and its old version is that page; elsewhere the approval
    // stopped at the FIFO.
    QCOMPARE(number(QStringLiteral("SELECT [Approved] FROM [Documents] WHERE [ID]=%1").arg(document)),
             documentRecorded ? 1 : 0);
    const QFileInfo page(documentPage);
    if (!documentRecorded) {
        QVERIFY(!page.isFile());
        QVERIFY2(stop.contains(QStringLiteral("special file")), qPrintable(stop));
        return;
    }
    QVERIFY(page.isFile() && !page.isSymLink());
    const QStringList oldDocuments = QDir(site() + QStringLiteral("/documents"))
                                         .entryList({QStringLiteral("old_doc%1_*.html").arg(document)}, QDir::Files);
    QCOMPARE(oldDocuments.size(), 1);
    const QByteArray oldDocument = readAll(site() + QStringLiteral("/documents/") + oldDocuments[0]);
    QVERIFY(oldDocument.contains("<!--HTML_Document()-->") && !oldDocument.contains("PRIVATE"));

}

// A file of the user's (one without the program's mark) in the place of a
// sample of every kind of file of the record, the record naming them still:
// a full run, a run of changes and the approvals of a process and of a
// document leave each as it is, name each page they meant to write there as
// not written, and end with errors.
void TestOutputFolder::usersFilesAtPagesPlaces()
{
    QVERIFY(copyTree(baseSite_, site()));
    openCopy(base_, work_.filePath(QStringLiteral("users.db")));
    // The approvals write the page of a process and the old version of a
    // document: the user's files stand there too.
    const qint32 process = number(QStringLiteral(
        "SELECT MIN(p.[ID]) FROM [Quality Procedures] p WHERE p.[Draft]=0 AND EXISTS (SELECT 1 FROM [Ownership] o "
        "WHERE o.[Type]='P' AND o.[Procedure ID]=p.[ID] AND o.[Approves Changes]<>0)"));
    const qint32 document = ownedDocument();
    const QString processPage = publish::GetFileName(publish::ProcessPage, process);
    QMap<QString, QByteArray> planted;
    const auto plant = [&](const QString& path, const QByteArray& bytes) {
        planted.insert(path, bytes);
        return testsupport::WriteFile(path, bytes);
    };
    for (const QString& file : std::as_const(sample_))
        QVERIFY(plant(site() + QLatin1Char('/') + file, "The user's own file, " + file.toUtf8() + '\n'));
    QVERIFY(plant(processPage, "The user's own process page.\n"));

    QStringList errors;
    {
        HangGuard guard(testmain::HangMs / 1000);
        errors << publishAllFromDialog();
        saveProcess(process);
        publishInto(false);
        errors << publish::PublishRun.PublishErrors;
    }
    // Status 5 from the command line: pages were not written.
    QVERIFY(!errors.isEmpty());
    documentSaved();
    const QString oldDocument = vrn_changes::OldDocumentPagePath(
        document, number(QStringLiteral("SELECT [Revision] FROM [Documents] WHERE [ID]=%1").arg(document)));
    QVERIFY(plant(oldDocument, "The user's own old version.\n"));
    platform::ScopedScriptedPrompter boxes;
    approveAll(process, document);
    // Both approvals stopped at the user's file, and said where.
    const QString stop = boxes->messages().join(QLatin1Char('\n'));
    for (const QString& file : {processPage, oldDocument})
        QVERIFY2(stop.contains(QLatin1Char('"') + QDir::toNativeSeparators(file) + QLatin1Char('"')), qPrintable(stop));
    QCOMPARE(number(QStringLiteral("SELECT [Approved] FROM [Quality Procedures] WHERE [ID]=%1").arg(process)), 0);
    QCOMPARE(number(QStringLiteral("SELECT [Approved] FROM [Documents] WHERE [ID]=%1").arg(document)), 0);

    const QString all = errors.join(QLatin1Char('\n'));
    QStringList changed;
    QStringList unnamed;
    for (auto it = planted.cbegin(); it != planted.cend(); ++it) {
        const QFileInfo now(it.key());
        if (!now.isFile() || now.isSymLink() || readAll(it.key()) != it.value())
            changed << it.key();
        const QString file = it.key().mid(site().size() + 1);
        const QString named = QStringLiteral("Could not write the page \"") + QDir::toNativeSeparators(it.key())
                              + QStringLiteral("\": ");
        // Named as not written (a frame page: as its page not written), never
        // as a page an earlier run left.
        const auto isNamed = [&] {
            for (const QString& line : std::as_const(errors))
                if (line.startsWith(named) && !line.contains(QStringLiteral("earlier run")))
                    return true;
            return false;
        };
        if ((writtenByRun_.contains(file) || it.key() == processPage) && !isNamed())
            unnamed << file;
    }
    QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QStringLiteral(", "))));
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", ")) + QStringLiteral("\n---\n") + all));
}

// A site of an older version: no record, and pages that carry the
// program's mark (a sample of every kind, each a little unlike what a run
// writes). A full run updates each, names none, and records each.
void TestOutputFolder::olderSitesMarkedPagesAreUpdated()
{
    QVERIFY(copyTree(baseSite_, site()));
    openCopy(base_, work_.filePath(QStringLiteral("older.db")));
    QVERIFY(QFile::remove(site() + QLatin1Char('/') + QLatin1String(publish::WrittenRecordName)));
    QMap<QString, QByteArray> planted;
    for (const QString& file : std::as_const(writtenByRun_)) {
        const QString path = site() + QLatin1Char('/') + file;
        planted.insert(path, readAll(path) + "<!-- written by an older version -->\r\n");
        QVERIFY(testsupport::WriteFile(path, planted.value(path)));
    }
    const QStringList errors = publishAllFromDialog();
    const QString all = errors.join(QLatin1Char('\n'));
    const QStringList recorded = recordedFiles(site());
    QStringList stale;
    for (auto it = planted.cbegin(); it != planted.cend(); ++it) {
        const QString file = it.key().mid(site().size() + 1);
        if (readAll(it.key()) == it.value() || !recorded.contains(file)
            || all.contains(QDir::toNativeSeparators(it.key())))
            stale << file;
    }
    QVERIFY2(stale.isEmpty(), qPrintable(stale.join(QStringLiteral(", ")) + QStringLiteral("\n---\n") + all));
}

// A run stopped for good after its first sections (its process ended
// within the step of the process pages), into a folder whose pages were
// all taken away and whose record names the skeleton's files alone: every
// page it wrote is in the record it left, and the next run updates them.
void TestOutputFolder::stoppedRunLeavesItsPagesRecorded_data()
{
    QTest::addColumn<bool>("diskFull");
    QTest::newRow("stopped after a step") << false;
    QTest::newRow("disk full within a step") << true;
}

namespace {

// Fills the disk, for this process, once the slides' step has written its
// first slide: the step has listed its pages in the record by then, and no
// file can be written from there on (the record neither).
class DiskFilling : public vrn_main::StatusView {
public:
    DiskFilling() { vrn_main::InstallStatusView(this); }
    ~DiskFilling() override { vrn_main::InstallStatusView(nullptr); }
    void SetBusy(bool) override {}
    void ShowStatus(const QString& text, qint32) override
    {
        if (text != QLatin1String("Creating Slides...") || ++slides_ != 3)
            return;
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit none{0, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    void ShowProgressWindow(const QString&, const QString&, qint32, qint32) override {}
    void HideProgressWindow() override {}
    void SetProgressCaption(const QString&) override {}
    void SetProgressValue(qint32) override {}

private:
    int slides_ = 0;
};

} // namespace

// A run that stops before its end, or whose disk fills up, leaves every page
// it wrote named in the record, and names no page it did not write as
// written; the next run writes them anew and keeps exactly its files there.
void TestOutputFolder::stoppedRunLeavesItsPagesRecorded()
{
    QFETCH(bool, diskFull);
    QVERIFY(copyTree(baseSite_, site()));
    const QString database = work_.filePath(QStringLiteral("stopped.db"));
    openCopy(base_, database);
    const QDir skeleton(publish::SkeletonFolder());
    QStringList kept;
    for (const QString& file : recordedFiles(site())) {
        if (skeleton.exists(file))
            kept << file;
        else
            QVERIFY(QFile::remove(site() + QLatin1Char('/') + file));
    }
    QVERIFY(writeRecord(site(), kept));

    const QString stepCaption = QStringLiteral("Quality Processes");
    const pid_t child = ::fork();
    if (child == 0) {
        // The run of another program: a connection of its own, and an end
        // with no word once the process pages are written, or a disk that
        // fills up.
        if (!dba::OpenConnection(QStringLiteral("DBQ=") + database, QString()))
            std::_Exit(2);
        vrn_main::Features().RunStartupSteps(vrn_main::StartupStep::InitPublishing);
        std::optional<DiskFilling> filling;
        if (diskFull) {
            filling.emplace();
        } else {
            const auto write = vrn_main::Features().PublishStep(stepCaption);
            vrn_main::Features().SetPublishStep(stepCaption, [write] {
                write();
                std::_Exit(0);
            });
        }
        publish::PublishQualitySystem(true, false);
        std::_Exit(diskFull ? 0 : 3);
    }
    QVERIFY(child > 0);
    int status = -1;
    {
        HangGuard guard(testmain::HangMs / 1000);
        QCOMPARE(::waitpid(child, &status, 0), child);
    }
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, qPrintable(QString::number(status)));

    // Every file there is named, as written or as listed ahead; every file
    // named as written is there.
    const QStringList left = recordedFiles(site());
    const QStringList ahead = recordedFiles(site(), true);
    const QStringList files = filesBelow(site());
    const QSet<QString> there(files.cbegin(), files.cend());
    QStringList unrecorded;
    for (const QString& file : there)
        if (file != QLatin1String(publish::WrittenRecordName) && !left.contains(file) && !ahead.contains(file))
            unrecorded << file;
    QVERIFY2(unrecorded.isEmpty(), qPrintable(unrecorded.join(QStringLiteral(", "))));
    QStringList notThere;
    for (const QString& file : left)
        if (!there.contains(file))
            notThere << file;
    QVERIFY2(notThere.isEmpty(), qPrintable(QString::number(notThere.size()) + QStringLiteral(" named as written, not there: ")
                                             + notThere.mid(0, 10).join(QStringLiteral(", "))));
    const QString processPage = publish::GetFileName(publish::ProcessPage, busyProcess());
    QVERIFY(QFileInfo::exists(processPage));
    QVERIFY(left.size() + ahead.size() > kept.size() + 20);
    if (diskFull) {
        // Listed, and not all written.
        QVERIFY(std::any_of(ahead.cbegin(), ahead.cend(), [&](const QString& file) { return !there.contains(file); }));
    }

    // Each changed a little since: the next run writes them all anew.
    QMap<QString, QByteArray> changed;
    for (const QString& file : left + ahead)
        if (!kept.contains(file) && QFileInfo::exists(site() + QLatin1Char('/') + file)) {
            const QString path = site() + QLatin1Char('/') + file;
            changed.insert(path, readAll(path) + "<!-- stopped -->\r\n");
            QVERIFY(testsupport::WriteFile(path, changed.value(path)));
        }
    publishInto(true);
    QCOMPARE(publish::PublishRun.PublishErrors, QStringList());
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        QVERIFY2(readAll(it.key()) != it.value(), qPrintable(it.key()));
    QStringList recorded = recordedFiles(site());
    recorded.sort();
    QCOMPARE(recorded, filesBelow(site()));
    QCOMPARE(recordedFiles(site(), true), QStringList());
}

void TestOutputFolder::aLinkIsNoPage_data()
{
    QTest::addColumn<bool>("link");
    QTest::newRow("a file") << false;
    QTest::newRow("a link to a file outside") << true;
}

// An old version of a process's page is linked from the amendment log
// where it is there: a file is, a link to a file outside is not.
void TestOutputFolder::aLinkIsNoPage()
{
    QFETCH(bool, link);
    QVERIFY(copyTree(baseSite_, site()));
    openCopy(base_, work_.filePath(QStringLiteral("links.db")));
    const dba::RecordsetPtr rs = dba::DBAConnection->OpenRecordset(QStringLiteral(
        "SELECT u.[QP ID], u.[Revision] FROM [Updates] u, [Quality Procedures] p WHERE p.[ID]=u.[QP ID] "
        "AND u.[Type]='P' AND p.[Draft]=0 AND u.[Revision]>1 ORDER BY u.[ID] LIMIT 1"));
    QVERIFY(rs && !rs->Eof());
    const QString old = publish::GetFileName(publish::OldProcessPage, rs->Value(0).toInt(), rs->Value(1).toInt() - 1);
    const QString outside = work_.filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(outside));
    QVERIFY(testsupport::WriteFile(outside + QStringLiteral("/private.html"), "PRIVATE <!--HTML_Procedure()-->"));
    QFile::remove(old);
    QVERIFY(link ? QFile::link(outside + QStringLiteral("/private.html"), old)
                 : testsupport::WriteFile(old, "<!--HTML_Procedure()-->"));
    publishInto(true);
    const QString name = QFileInfo(old).fileName();
    QStringList linking;
    for (const QString& file : filesBelow(site()))
        if (file.endsWith(QLatin1String(".html")) && readAll(site() + QLatin1Char('/') + file).contains(name.toUtf8()))
            linking << file;
    QVERIFY2(linking.isEmpty() == link, qPrintable(linking.join(QStringLiteral(", "))));
}

void TestOutputFolder::recordThatIsNoRecord_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("named");
    QTest::newRow("FIFO") << "fifo" << true;
    QTest::newRow("link to /dev/zero") << "zero" << true;
    QTest::newRow("folder") << "folder" << true;
    QTest::newRow("100 MB file") << "large" << true;
    QTest::newRow("another heading") << "heading" << true;
    QTest::newRow("binary lines") << "binary" << true;
    QTest::newRow("forged lines") << "forged" << true;
    QTest::newRow("CR LF line ends") << "crlf" << false;
    QTest::newRow("hard link to a file outside") << "hard link" << true;
}

// A record of written files that is no record, or one with lines no run
// writes: a run of changes ends, within its memory, names it, and removes
// nothing the record does not truly name.
void TestOutputFolder::recordThatIsNoRecord()
{
    QFETCH(QString, record);
    QFETCH(bool, named);
    QVERIFY(copyTree(baseSite_, site()));
    openCopy(base_, work_.filePath(QStringLiteral("record.db")));
    const QString file = site() + QLatin1Char('/') + QLatin1String(publish::WrittenRecordName);
    const QByteArray good = readAll(file);
    const QStringList lines = recordedFiles(site());
    QFile::remove(file);
    // A page of a gone item, which only a record that was read may remove.
    const qint32 meeting = number(QStringLiteral("SELECT MIN([ID]) FROM [Meeting]"));
    const QString meetingPage = site() + QStringLiteral("/meetings/m%1.html").arg(meeting);
    QVERIFY(QFileInfo::exists(meetingPage));
    QVERIFY(vrn_meetings::DeleteMeeting(meeting));
    // A file of the user's beside the site, and one a forged line names.
    const QString userFile = site() + QStringLiteral("/userdir/notes.txt");
    QVERIFY(QDir().mkpath(site() + QStringLiteral("/userdir")));
    QVERIFY(testsupport::WriteFile(userFile, "notes"));
    QVERIFY(testsupport::WriteFile(userFile + QStringLiteral(".5-6.part"), "notes"));
    QFile part(userFile + QStringLiteral(".5-6.part"));
    QVERIFY(part.open(QIODevice::ReadWrite)
            && part.setFileTime(QDateTime::currentDateTime().addSecs(-2 * platform::AbandonedPartSeconds),
                                QFileDevice::FileModificationTime));
    part.close();

    if (record == QLatin1String("fifo")) {
        QVERIFY(::mkfifo(QFile::encodeName(file).constData(), 0644) == 0);
    } else if (record == QLatin1String("zero")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file));
    } else if (record == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(file));
    } else if (record == QLatin1String("large")) {
        QFile big(file);
        QVERIFY(big.open(QIODevice::WriteOnly) && big.write(good) == good.size() && big.resize(100 * 1024 * 1024));
    } else if (record == QLatin1String("heading")) {
        QVERIFY(testsupport::WriteFile(file, "Someone else's list\n" + good));
    } else if (record == QLatin1String("binary")) {
        QVERIFY(testsupport::WriteFile(file, good + testsupport::NoiseBytes(1 << 20)));
    } else if (record == QLatin1String("forged")) {
        QVERIFY(testsupport::WriteFile(file, good + "userdir/notes.txt\n../outside.html\n/etc/passwd\nmeetings/../x.html\n"));
    } else if (record == QLatin1String("hard link")) {
        // Someone else's list, in the record's form: none of its lines may
        // reach the site's record.
        QVERIFY(QDir().mkpath(outsideList().section(QLatin1Char('/'), 0, -2)));
        QVERIFY(testsupport::WriteFile(outsideList(), good + "secret/plans.html\n"));
        QVERIFY(::link(QFile::encodeName(outsideList()).constData(), QFile::encodeName(file).constData()) == 0);
    } else {
        QByteArray crlf = good;
        crlf.replace("\n", "\r\n");
        QVERIFY(testsupport::WriteFile(file, crlf));
    }
    const QFileInfo recordBefore(file);
    const long peak = peakKilobytes();
    QStringList errors;
    {
        HangGuard guard(600);
        processSaved();
        publishInto(false);
        errors = publish::PublishRun.PublishErrors;
        publishInto(false);
        errors << publish::PublishRun.PublishErrors;
    }
    // Within a bound of memory: nothing of a device or a huge file was read.
    QVERIFY2(peakKilobytes() - peak < 64 * 1024, qPrintable(QString::number(peakKilobytes() - peak)));
    const QString all = errors.join(QLatin1Char('\n'));
    QCOMPARE(all.contains(QStringLiteral("The record of the files written in the output folder")), named);
    // What a forged line names, and what lies beside it, stays.
    QCOMPARE(readAll(userFile), QByteArray("notes"));
    QVERIFY(QFileInfo::exists(userFile + QStringLiteral(".5-6.part")));
    const bool read = record == QLatin1String("crlf") || record == QLatin1String("binary") || record == QLatin1String("forged");
    // A record that was read removes the gone meeting's page; one that was
    // not is left as it is and removes nothing.
    QCOMPARE(QFileInfo::exists(meetingPage), !read);
    if (read) {
        // Written anew: every line one the program writes, once, with LF ends.
        const QStringList after = recordedFiles(site());
        QVERIFY(!readAll(file).contains('\r'));
        for (const char* forged : {"userdir/notes.txt", "../outside.html", "/etc/passwd", "meetings/../x.html"})
            QVERIFY2(!after.contains(QLatin1String(forged)), forged);
        QVERIFY(std::is_sorted(after.begin(), after.end()));
        if (record == QLatin1String("crlf"))
            QVERIFY(after.size() <= lines.size() + 2);
    } else if (record == QLatin1String("large") || record == QLatin1String("heading")) {
        QCOMPARE(QFileInfo(file).size(), recordBefore.size());
    } else if (record == QLatin1String("hard link")) {
        QCOMPARE(readAll(outsideList()), good + "secret/plans.html\n");
        QCOMPARE(QFileInfo(outsideList()).lastModified(), recordBefore.lastModified());
        QCOMPARE(readAll(file), good + "secret/plans.html\n");
    } else {
        QCOMPARE(QFileInfo(file).isSymLink(), record == QLatin1String("zero"));
        QCOMPARE(QFileInfo(file).isDir(), record == QLatin1String("folder"));
    }
}

// A page goes only when its item is known to be gone. For every table and
// column that the sweep of gone items' pages reads, and every Yes/No column
// it decides by: with the table gone, the column renamed or its values no
// Yes/No, the sweep removes nothing and names what it kept.
void TestOutputFolder::failedReadsRemoveNoPage()
{
    QVERIFY(copyTree(baseSite_, site()));
    openCopy(base_, work_.filePath(QStringLiteral("reads.db")));
    const auto sweep = [] {
        publish::PublishRun.PublishErrors.clear();
        vrn_main::Features().PublishStep(QStringLiteral("Pages of gone items"))();
        return publish::PublishRun.PublishErrors.join(QLatin1Char('\n'));
    };
    QStringList statements;
    {
        testsupport::StatementLog log;
        QCOMPARE(sweep(), QString());
        statements = log.statements();
    }
    const QStringList pages = filesBelow(site());
    // The tables the sweep reads, and their columns it names.
    static const QRegularExpression from(QStringLiteral("(?:FROM|JOIN)\\s+\\[([^\\]]+)\\]"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bracketed(QStringLiteral("\\[([^\\]]+)\\]"));
    QMap<QString, QSet<QString>> columns;
    for (const QString& sql : std::as_const(statements))
        for (auto t = from.globalMatch(sql); t.hasNext();) {
            const QString table = t.next().captured(1);
            QSet<QString>& named = columns[table];
            for (auto c = bracketed.globalMatch(sql); c.hasNext();) {
                const QString column = c.next().captured(1);
                if (column != table && column != QLatin1String("ID")
                    && dba::DBAConnection->OpenRecordset(
                           QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('%1') WHERE name='%2'").arg(table, column))
                               ->Value(0)
                               .toInt()
                           == 1)
                    named.insert(column);
            }
        }
    QVERIFY2(columns.contains(QStringLiteral("Quality Procedures")) && columns.contains(QStringLiteral("User")),
             qPrintable(QStringList(columns.keys()).join(QStringLiteral(", "))));
    const auto exec = [](const QString& sql) { dba::DBAConnection->Execute(sql); };
    // A read that failed is named; a value that is no Yes/No may also be
    // taken the safe way without a word (compared in the statement itself).
    const auto check = [&](const QString& fault, bool named = true) {
        const QString said = sweep();
        const QStringList now = filesBelow(site());
        QStringList removed;
        for (const QString& page : pages)
            if (!now.contains(page))
                removed << page;
        QVERIFY2(removed.isEmpty(), qPrintable(fault + QStringLiteral(": ") + removed.join(QStringLiteral(", "))));
        QVERIFY2(!named || said.contains(QStringLiteral(" kept")), qPrintable(fault + QStringLiteral(": ") + said));
    };
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        const QString& table = it.key();
        exec(QStringLiteral("ALTER TABLE [%1] RENAME TO [%1 gone]").arg(table));
        check(table + QStringLiteral(" gone"));
        exec(QStringLiteral("ALTER TABLE [%1 gone] RENAME TO [%1]").arg(table));
        for (const QString& column : it.value()) {
            exec(QStringLiteral("ALTER TABLE [%1] RENAME COLUMN [%2] TO [%2 gone]").arg(table, column));
            check(table + QLatin1Char('.') + column + QStringLiteral(" renamed"));
            exec(QStringLiteral("ALTER TABLE [%1] RENAME COLUMN [%2 gone] TO [%2]").arg(table, column));
            if (dba::Template().IsYesNo(table, column)) {
                exec(QStringLiteral("UPDATE [%1] SET [%2] = 'perhaps'").arg(table, column));
                check(table + QLatin1Char('.') + column + QStringLiteral(" no Yes/No"), false);
                openCopy(base_, work_.filePath(QStringLiteral("reads.db")));
            }
        }
    }
}

// Pages of the site that are hard links to files outside it, a page with
// set-user and set-group bits, and a menu page hard-linked outside, whose
// time the run sets: a full run changes no byte or time outside, writes no
// page that runs as anyone, and names the menu page it did not date.
void TestOutputFolder::onlyTheProgramsOwnFilesChange()
{
    QVERIFY(copyTree(baseSite_, site()));
    openCopy(base_, work_.filePath(QStringLiteral("own.db")));
    const QString outside = work_.filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(outside));
    const auto linkOutside = [&](const QString& file, const QByteArray& bytes) {
        const QString path = site() + QLatin1Char('/') + file;
        const QString twin = outside + QLatin1Char('/') + QString(file).replace(QLatin1Char('/'), QLatin1Char('_'));
        return testsupport::WriteFile(twin, bytes) && QFile::remove(path)
               && ::link(QFile::encodeName(twin).constData(), QFile::encodeName(path).constData()) == 0;
    };
    // The tree page as the run writes it, so that it is left and only dated.
    QVERIFY(linkOutside(QStringLiteral("tree.html"), readAll(site() + QStringLiteral("/tree.html"))));
    QStringList pages = QStringList(writtenByRun_.cbegin(), writtenByRun_.cend());
    pages.removeAll(QStringLiteral("tree.html"));
    pages.sort();
    QVERIFY(pages.size() > 4);
    // Marked pages that a run rewrites: hard links, and one with bits set.
    for (const QString& file : pages.mid(0, 3))
        QVERIFY(linkOutside(file, readAll(site() + QLatin1Char('/') + file) + "<!-- changed -->"));
    const QString setId = site() + QLatin1Char('/') + pages[3];
    QVERIFY(testsupport::WriteFile(setId, readAll(setId) + "<!-- changed -->"));
    QVERIFY(::chmod(QFile::encodeName(setId).constData(), 06755) == 0);
    const utimbuf past{1000000000, 1000000000};
    for (const QString& twin : QDir(outside).entryList(QDir::Files))
        QVERIFY(::utime(QFile::encodeName(outside + QLatin1Char('/') + twin).constData(), &past) == 0);
    const QByteArray before = treeDigest(outside);

    const QString all = publishAllFromDialog().join(QLatin1Char('\n'));
    QCOMPARE(treeDigest(outside), before);
    for (const QString& twin : QDir(outside).entryList(QDir::Files))
        QCOMPARE(QFileInfo(outside + QLatin1Char('/') + twin).lastModified().toSecsSinceEpoch(), qint64(1000000000));
    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(setId).constData(), &st) == 0);
    QCOMPARE(st.st_mode & 07000, mode_t(0));
    QCOMPARE(st.st_nlink, nlink_t(1));
    QVERIFY(!readAll(setId).contains("<!-- changed -->"));
    for (const QString& file : pages.mid(0, 3)) {
        QVERIFY(::stat(QFile::encodeName(site() + QLatin1Char('/') + file).constData(), &st) == 0);
        QCOMPARE(st.st_nlink, nlink_t(1));
    }
    QVERIFY2(all.contains(QStringLiteral("Could not date the page \"%1\"")
                              .arg(QDir::toNativeSeparators(site() + QStringLiteral("/tree.html"))))
                 && all.contains(QStringLiteral("hard link")),
             qPrintable(all));
}

// A run opens each folder of the site once, and each file at most once to
// read it (an old page, for its mark and to compare) and once to write it:
// a full run into an empty folder opens at most two files for each file it
// writes, and one over the published site at most two for each file the
// record names.
void TestOutputFolder::opensPerFileWritten()
{
    openCopy(base_, work_.filePath(QStringLiteral("opens.db")));
    QVERIFY(QDir().mkpath(site()));
    const platform::FileCounts empty = platform::CountFiles();
    publishAllFromDialog();
    const platform::FileCounts full = platform::CountFiles();
    const quint64 written = full.written - empty.written;
    QVERIFY2(written > 100, qPrintable(QString::number(written)));
    QVERIFY2(full.opened - empty.opened <= 2 * written,
             qPrintable(QStringLiteral("%1 opens for %2 files written").arg(full.opened - empty.opened).arg(written)));

    const quint64 files = quint64(recordedFiles(site()).size());
    publishAllFromDialog();
    const platform::FileCounts again = platform::CountFiles();
    QVERIFY2(again.opened - full.opened <= 2 * files,
             qPrintable(QStringLiteral("%1 opens for %2 files, %3 written")
                            .arg(again.opened - full.opened)
                            .arg(files)
                            .arg(again.written - full.written)));
}

namespace {

// What happens to a folder of the site during a run.
enum FolderFate { MovedAway, Removed, LinkInItsPlace, FolderInItsPlace };

} // namespace

void TestOutputFolder::folderGoneDuringRun_data()
{
    QTest::addColumn<int>("fate");
    QTest::addColumn<QString>("told");
    QTest::addColumn<bool>("first"); // at its first file written, else two thirds into them
    QTest::newRow("moved away") << int(MovedAway) << QStringLiteral("moved away") << false;
    QTest::newRow("removed") << int(Removed) << QStringLiteral("removed") << false;
    QTest::newRow("removed at its first file") << int(Removed) << QStringLiteral("removed") << true;
    QTest::newRow("a link in its place") << int(LinkInItsPlace)
                                         << QStringLiteral("moved away, and a symbolic link put in its place") << false;
    QTest::newRow("a folder in its place") << int(FolderInItsPlace)
                                           << QStringLiteral("moved away, and a folder put in its place") << false;
}

// The folder of the most pages is moved away, removed, or replaced by a
// link to where it went or by an empty folder, once the run has written two
// thirds of its files into it. The run names the folder and every file it
// wrote there that is not at its path, writes nothing outside the site once
// it noticed, and its record names only files at their path; the next run
// restores the site.
void TestOutputFolder::folderGoneDuringRun()
{
    QFETCH(int, fate);
    QFETCH(QString, told);
    QFETCH(bool, first);
    QVERIFY(copyTree(baseSite_, site()));
    openCopy(base_, work_.filePath(QStringLiteral("gone.db")));
    QMap<QString, QStringList> pagesIn;
    const QStringList pageFolders = publish::OutputLayoutFolders();
    for (const QString& file : recordedFiles(site()))
        if (pageFolders.contains(file.section(QLatin1Char('/'), 0, 0)))
            pagesIn[file.section(QLatin1Char('/'), 0, 0)] << file;
    QVERIFY(!pagesIn.isEmpty());
    const auto most = std::max_element(pagesIn.cbegin(), pagesIn.cend(),
                                       [](const QStringList& a, const QStringList& b) { return a.size() < b.size(); });
    const QString name = most.key();
    const QString folder = site() + QLatin1Char('/') + name;
    // Each changed a little since its last run: the run writes them all anew.
    for (const QString& file : *most)
        QVERIFY(testsupport::WriteFile(site() + QLatin1Char('/') + file,
                                       readAll(site() + QLatin1Char('/') + file) + "<!-- older -->\r\n"));
    const QString outside = work_.filePath(QStringLiteral("outside"));
    const QString away = outside + QLatin1Char('/') + name;
    QVERIFY(QDir().mkpath(outside));

    // The writes of the run, counted: those into the folder before it went,
    // those that landed where it went, and the last save of the record.
    const QString prefix = name + QLatin1Char('/');
    // Two thirds into the folder's writes: some of its pages are written
    // twice in a run, and some of those before are not written again.
    const qsizetype actAt = first ? 1 : std::max<qsizetype>(2, most->size() * 2 / 3);
    QStringList before;
    QSet<QString> after;
    QStringList landedAway;
    qsizetype writes = 0;
    qsizetype lastAway = -1;
    qsizetype lastRecord = -1;
    bool acted = false;
    bool done = false;
    platform::SetWrittenHook([&](const QString&, const QString& relative) {
        ++writes;
        if (relative == QLatin1String(publish::WrittenRecordName))
            lastRecord = writes;
        if (!relative.startsWith(prefix))
            return;
        if (acted) {
            after.insert(relative);
            if (QFileInfo::exists(outside + QLatin1Char('/') + relative)) {
                landedAway << relative;
                lastAway = writes;
            }
            return;
        }
        before << relative;
        if (before.size() < actAt)
            return;
        acted = true;
        switch (FolderFate(fate)) {
        case MovedAway:
            done = QDir().rename(folder, away);
            break;
        case Removed:
            done = QDir(folder).removeRecursively();
            break;
        case LinkInItsPlace:
            done = QDir().rename(folder, away) && QFile::link(away, folder);
            break;
        case FolderInItsPlace:
            done = QDir().rename(folder, away) && QDir().mkpath(folder);
            break;
        }
    });
    vrn_main::Startup.DebugMode = true;
    vrn_main::Startup.DebugLogList.clear();
    const QStringList errors = publishAllFromDialog();
    vrn_main::Startup.DebugMode = false;
    platform::SetWrittenHook(nullptr);
    QVERIFY(acted && done);

    // The folder is named once, with the count of the files the run wrote
    // into it that are not at their path (those in the folder that went, or
    // removed with it) and what to do; each of those files is named in the
    // debug log alone. Where none is missing (all written again in the folder
    // made anew) it is told, and the run ends as a good one.
    const QString folderLine = QStringLiteral("The folder \"%1\" was %2 while the run wrote into it")
                                   .arg(QDir::toNativeSeparators(folder), told);
    const auto tells = [&](const QStringList& lines) {
        return std::any_of(lines.cbegin(), lines.cend(), [&](const QString& e) { return e.startsWith(folderLine); });
    };
    const QStringList notices = publish::PublishRun.PublishNotices;
    static const QRegularExpression astray(QStringLiteral("^The file \"(.*)\" is not in the output folder"));
    QStringList named;
    for (const QString& line : std::as_const(vrn_main::Startup.DebugLogList))
        if (const QRegularExpressionMatch m = astray.match(line); m.hasMatch())
            named << QDir::fromNativeSeparators(m.captured(1)).mid(site().size() + 1);
    for (const QString& line : errors) {
        QVERIFY2(!line.contains(QDir::toNativeSeparators(folder + QLatin1Char('/'))), qPrintable(line));
        QVERIFY2(!line.startsWith(folderLine)
                     || (line.contains(QStringLiteral(": %1 file(s) that the run wrote there").arg(named.size()))
                         && line.contains(QStringLiteral("Publish the whole site again"))),
                 qPrintable(line));
    }
    for (const QString& file : std::as_const(before))
        QVERIFY2(named.contains(file) || (fate == Removed && after.contains(file)), qPrintable(file));
    for (const QString& file : std::as_const(landedAway))
        QVERIFY2(named.contains(file), qPrintable(file));
    for (const QString& file : std::as_const(named)) {
        QVERIFY2(platform::LookBelow(site(), file).kind != platform::EntryKind::File, qPrintable(file));
        QCOMPARE(QFileInfo::exists(outside + QLatin1Char('/') + file), fate != Removed);
    }
    if (fate == Removed) {
        // Those written again since lie at their path, in the folder made anew.
        QSet<QString> lost(before.cbegin(), before.cend());
        lost.subtract(after);
        QVERIFY(first || !lost.isEmpty());
        QCOMPARE(QSet<QString>(named.cbegin(), named.cend()), lost);
        QVERIFY2(tells(errors) == !lost.isEmpty(), qPrintable(errors.mid(0, 10).join(QLatin1Char('\n'))));
        QCOMPARE(tells(notices), lost.isEmpty());
        if (lost.isEmpty())
            QCOMPARE(errors, QStringList());
    } else {
        QVERIFY(landedAway.size() > 2);
        QVERIFY2(tells(errors), qPrintable(errors.mid(0, 10).join(QLatin1Char('\n'))));
    }
    // Nothing went outside once the run noticed: before its record's last save.
    QVERIFY(lastRecord > 0);
    QVERIFY2(lastAway < lastRecord, qPrintable(QStringLiteral("%1 %2").arg(lastAway).arg(lastRecord)));
    QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             fate == Removed ? QStringList() : QStringList{name});
    // The record names files at their path alone.
    const QStringList recorded = recordedFiles(site());
    for (const QString& file : recorded)
        QVERIFY2(platform::LookBelow(site(), file).kind == platform::EntryKind::File, qPrintable(file));
    QVERIFY(recorded.size() > 100);

    // The next run writes the folder's pages at their path again.
    if (fate == LinkInItsPlace)
        return;
    QCOMPARE(publishAllFromDialog(), QStringList());
    QStringList again = recordedFiles(site());
    again.sort();
    QCOMPARE(again, filesBelow(site()));
    QCOMPARE(again.size() > recorded.size(), !named.isEmpty());
}

void TestOutputFolder::cleanup()
{
    if (dba::DBAConnection)
        dba::DBAConnection->Close();
    QDir(site()).removeRecursively();
    QDir(work_.filePath(QStringLiteral("outside"))).removeRecursively();
}

QTEST_MAIN(TestOutputFolder)
#include "tst_outputfolder.moc"
