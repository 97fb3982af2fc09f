#pragma once
// The approved forms without their dialog: the new form's row, the file-date
// question, and the dialog's values read back onto the stored row.
#include "data/forms.h"

#include <QDateTime>
#include <QString>
#include <limits>
#include <optional>

namespace vrn_quality {

// The title a file name gives: its text before the first "."; empty without ".".
QString TitleFromFileName(const QString& fileName);

// "New Form" for a chosen file: a row with its name, title and date
// inserted; the new [ID], 0 when the file is not in reach or the insert failed.
qint32 AddForm(const QString& chosenPath);

// The file's date when it differs from the stored [FileDate]; nothing when
// it is the same or the file is missing.
std::optional<QDateTime> ChangedFileDate(const dba::FormsRecord& form);

// What the forms dialog holds, as typed.
struct FormEdits {
    QString fileDate; // the "Last Edit" box
    QString fileName;
    QString title;
    std::optional<qint32> groupId; // none selected: nothing
    QString revision;
    bool scalable = false;
    QString description;
    // False while the description box shows the stored text as it was given
    // (the box gives its line breaks back in its own form).
    bool descriptionChanged = true;
};

// A form's revision: a whole number from 0 up.
inline constexpr qint32 MaxFormRevision = std::numeric_limits<qint32>::max();
// The revision box as a revision; nothing for any other text.
std::optional<qint32> FormRevisionOf(const QString& text);

// The date text of the "Last Edit" box and back.
QString FileDateText(const QDateTime& date);
QDateTime ReadFileDateText(const QString& text);

// The stored row with the typed values over it. No group gives [GroupID] 0;
// the file name keeps its last path component. Nothing when the date box
// holds no date or the revision box no revision.
std::optional<dba::FormsRecord> ReadFormEdits(const dba::FormsRecord& stored, const FormEdits& edits);

// "Delete Form": the row goes (the file and the owners stay) and the
// register is flagged; false when no row went.
bool DeleteForm(qint32 formId);

// Cancel of a new form's dialog: its row goes (its owners are written at
// once and stay). True once gone; else False after the box that says it is
// still there: the caller shows the dialog again with what was typed.
bool RemoveNewForm(qint32 formId);

// Writes what the form's dialog changed in the stored row; False when the
// row could not be read or written.
bool StoreForm(const dba::FormsRecord& form);

} // namespace vrn_quality
