/*
 * Turns a chosen file into a form row, reads the dialog's values back onto that row, and stores or
 * removes it. An edit takes two steps: ReadFormEdits builds the new row in memory from the stored
 * one, then StoreForm reads the row again and writes the differences. A date or revision that
 * cannot be read stops at the first step, so it never reaches the database.
 */
#include "quality/forms.h"

#include "data/dba.h"
#include "data/engine.h"
#include "data/transaction.h"
#include "platform/database.h"
#include "publish/flags.h"
#include "publish/formcheck.h"
#include "core/helpers.h"
#include "data/newitem.h"

#include <QFileInfo>

namespace vrn_quality {

namespace {
const QString DatePattern = QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

QString TitleFromFileName(const QString& fileName)
{
    // The first dot counts, not the last: "QF.01.docx" gives "QF", and ".docx" gives an empty
    // title.
    const qint32 dot = fileName.indexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.left(dot);
}

qint32 AddForm(const QString& chosenPath)
{
    const QFileInfo chosen(chosenPath);
    if (!chosen.isFile())
        return 0;
    dba::FormsRecord f;
    f.FileName = publish::FormFileTitle(chosenPath);
    f.Title = TitleFromFileName(f.FileName);
    f.FileDate = publish::FormFileDate(chosenPath);
    const qint32 id = dba::InsertForms(f, true);
    return id > 0 ? id : 0;
}

std::optional<QDateTime> ChangedFileDate(const dba::FormsRecord& form)
{
    const QDateTime date = publish::FormFileDate(publish::FormFilePath(form.FileName));
    // Any difference counts, so a file older than the stored date is reported too.
    if (!date.isValid() || date == form.FileDate)
        return std::nullopt;
    return date;
}

std::optional<qint32> FormRevisionOf(const QString& text)
{
    qint64 v = 0;
    if (vrn_main::ReadWholeNumber(text, 0, MaxFormRevision, v) != vrn_main::WholeNumberRead::Read)
        return std::nullopt;
    // The upper bound passed above is the largest qint32, so the cast loses nothing.
    return qint32(v);
}

QString FileDateText(const QDateTime& date)
{
    return date.toString(DatePattern);
}

QDateTime ReadFileDateText(const QString& text)
{
    const QDateTime d = QDateTime::fromString(text.trimmed(), DatePattern);
    return d.isValid() ? dba::MakeDateTime(d.date(), d.time()) : QDateTime();
}

std::optional<dba::FormsRecord> ReadFormEdits(const dba::FormsRecord& stored, const FormEdits& edits)
{
    // A box still showing the stored value keeps it as stored (a date with
    // fractions of a second, a name as another tool wrote it).
    const bool dateAsStored = edits.fileDate == FileDateText(stored.FileDate);
    // A stored 10:15:30.250 is shown as "10:15:30"; reading that text back would drop the .250 and
    // change a date nobody touched.
    const QDateTime date = dateAsStored ? stored.FileDate : ReadFileDateText(edits.fileDate);
    const std::optional<qint32> revision = FormRevisionOf(edits.revision);
    if (!date.isValid() || !revision)
        return std::nullopt;
    dba::FormsRecord f = stored;
    f.FileDate = date;
    if (edits.fileName != stored.FileName)
        f.FileName = publish::FormFileTitle(edits.fileName);
    f.Title = edits.title;
    f.GroupID = edits.groupId.value_or(0);
    f.Revision = *revision;
    f.Scalable = edits.scalable;
    if (edits.descriptionChanged)
        f.Description = edits.description;
    f.NewRecord = false;
    return f;
}

bool StoreForm(const dba::FormsRecord& form)
{
    // Only what differs from the row as stored is written.
    dba::FormsRecord stored;
    // Only the ID is set before the read, so it alone names the row. Any update count other than 1
    // is a failure.
    stored.ID = form.ID;
    if (!dba::GetToChange(dba::FormsTable(), stored) || dba::UpdateChanged(dba::FormsTable(), stored, form) != 1)
        return false;
    return true;
}

bool DeleteForm(qint32 formId)
{
    if (dba::DeleteForms(formId) != 1)
        return false;
    return true;
}

bool RemoveNewForm(qint32 formId)
{
    // "R" is also the kind letter that links use for a form.
    return dba::RemoveNewItem(QStringLiteral("The new form"), dba::FormsTable(), formId,
                              dba::HistoryOf(QStringLiteral("R")));
}

} // namespace vrn_quality
