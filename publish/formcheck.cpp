#include "publish/formcheck.h"


#include "core/services.h"
#include "data/records.h"
#include "platform/database.h"
#include "publish/flags.h"
#include "publish/html.h"
#include "publish/layout.h"
#include "publish/outfolder.h"

#include <QDir>
#include <QFile>
#include <exception>
#include <sys/stat.h>
#include <vector>

namespace publish {

QString FormsFolder()
{
    const QString out = GetFileName(OutputFolder);
    return out.isEmpty() ? QString() : out + QStringLiteral("forms/");
}

QString FormFileTitle(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

QString FormFilePath(const QString& fileName)
{
    const QString folder = FormsFolder();
    if (folder.isEmpty() || fileName.isEmpty() || fileName == QLatin1String(".") || fileName.contains(QLatin1String(".."))
        || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')))
        return QString();
    for (QChar c : fileName)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QString();
    return folder + fileName;
}

QDateTime FormFileDate(const QString& path)
{
    if (path.isEmpty())
        return QDateTime();
    // A form is the file in its folder, looked at without following a link:
    // a link's target may be anyone's, and changes as it will.
    qint64 seconds = 0;
    if (!OutputRelative(path).isEmpty()) {
        const platform::EntryInfo info = LookInOutputFolder(path);
        if (info.kind != platform::EntryKind::File)
            return QDateTime();
        seconds = info.modifiedNs / 1000000000;
    } else {
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            return QDateTime();
        seconds = qint64(st.st_mtim.tv_sec);
    }
    // The database keeps whole seconds; a finer time would count as a change at every run.
    const QDateTime t = QDateTime::fromSecsSinceEpoch(seconds);
    return dba::MakeDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}

namespace {

// The new revision and date of one form and its amendment-log row, written
// together; the row as inserted, with its [ID].
dba::UpdatesRecord raiseRevision(const dba::FormsRecord& stored, const QDateTime& fileDate)
{
    if (!dba::DBAConnection)
        throw platform::DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    platform::Connection& c = *dba::DBAConnection;
    dba::FormsRecord form = stored;
    form.FileDate = fileDate;
    form.Revision += 1;
    dba::UpdatesRecord entry;
    entry.Type = QStringLiteral("R");
    entry.QPID = form.ID;
    entry.FileTitle = form.FileName;
    // The amendment log's details are plain text; the pages break its lines.
    entry.Details = QStringLiteral("Form: ") + form.Title + CrLf + QStringLiteral("File Name: ") + form.FileName
                    + QStringLiteral(" has been changed.");
    entry.Revision = form.Revision;
    entry.Date = fileDate;
    platform::Transaction tx(c);
    c.ErrorsClear();
    // Its date and revision alone, by its [ID]: what an editor saved
    // meanwhile in its other columns stays.
    if (c.Execute(dba::UpdateChangedText(dba::FormsTable(), stored, form)) != 1)
        throw platform::DbError(QStringLiteral("the form was deleted meanwhile, so its revision was not raised"));
    c.Execute(dba::InsertText(dba::UpdatesTable(), entry, false));
    entry.ID = qint32(c.LastInsertId());
    tx.Commit();
    entry.UserID = dba::InsertUserName();
    return entry;
}

} // namespace

qint32 UpdateForms(bool notify)
{
    // Each form is read whole on its own: a row that cannot be read (a value
    // another program wrote into the wrong column) is left as it is, since
    // writing it back would reset every column after the one that failed.
    std::vector<qint32> ids;
    dba::RecordsetPtr rs;
    if (dba::OpenForms(rs, QStringLiteral("[ID]")) > 0)
        for (; !rs->Eof(); rs->MoveNext())
            ids.push_back(rs->Value(0).toInt());
    rs.reset();

    qint32 raised = 0;
    for (const qint32 id : ids) {
        dba::FormsRecord form;
        form.ID = id;
        if (!dba::GetForms(form)) {
            AddPublishError(QStringLiteral("The form %1 could not be read: its file was not checked.").arg(id));
            continue;
        }
        try {
            const QString path = FormFilePath(form.FileName);
            const QDateTime fileDate = FormFileDate(path);
            if (!fileDate.isValid()) {
                const platform::EntryKind kind = path.isEmpty() ? platform::EntryKind::Missing
                                                                : LookInOutputFolder(path).kind;
                if (kind == platform::EntryKind::Link || kind == platform::EntryKind::Special)
                    AddPublishError(QStringLiteral("The form %1 (%2) is %3, not a file in the forms folder: its date "
                                                   "was not read, and its revision was left as it is.")
                                        .arg(form.ID)
                                        .arg(QDir::toNativeSeparators(path), platform::EntryKindText(kind)));
                continue;
            }
            if (fileDate == form.FileDate)
                continue;
            const dba::UpdatesRecord entry = raiseRevision(form, fileDate);
            ++raised;
            if (notify)
                if (vrn_main::Notifier* n = vrn_main::CurrentNotifier())
                    n->NotifyFormsUpdate(entry);
        } catch (const platform::DbError& e) {
            AddPublishError(QStringLiteral("The form %1 (%2) could not be checked: %3")
                                .arg(form.ID)
                                .arg(form.FileName, e.description()));
        } catch (const std::exception& e) {
            AddPublishError(QStringLiteral("The form %1 (%2) could not be checked: %3")
                                .arg(form.ID)
                                .arg(form.FileName, QString::fromLocal8Bit(e.what())));
        }
    }
    return raised;
}

} // namespace publish
