#pragma once
// The approved forms' files in the forms folder of the output folder, and the
// check of the publish run that gives a form whose file changed its next
// revision.
#include <QDateTime>
#include <QString>

namespace publish {

// The forms folder: the output folder followed by "forms/"; empty while no
// output folder is set.
QString FormsFolder();

// The name a form keeps of a chosen file: its last path component.
QString FormFileTitle(const QString& path);

// The path of a form's file in the forms folder; empty when the stored name
// is not one plain file name (a folder, "..", a control character), so that
// no stored name can reach a file outside the folder.
QString FormFilePath(const QString& fileName);

// The file's time of last change to the whole second; invalid when there is
// no such file.
QDateTime FormFileDate(const QString& path);

// The publish run's form-file check: every form whose file's time differs
// from its [FileDate] gets [Revision] + 1, the new [FileDate] and a row of
// type "R" in the amendment log, written together; with `notify` its owners
// are told through the installed notifier. A form that fails is recorded in
// PublishRun.PublishErrors and the check goes on with the next one. Returns
// the number of forms raised.
qint32 UpdateForms(bool notify);

} // namespace publish
