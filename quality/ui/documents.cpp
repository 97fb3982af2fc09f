/*
 * Runs the add, open and delete commands on quality documents from the user's side. Each command
 * first checks its own access right and returns silently without it. Open and delete get their
 * document from the same picker, whose result is above 0 for a document, 0 when there is none and
 * -1 for a cancel. Add creates the row first and then opens it in the editor as new.
 */
#include "quality/ui/documents.h"

#include "core/helpers.h"
#include "core/state.h"
#include "core/ui/pickers.h"
#include "data/dba.h"
#include "platform/prompter.h"
#include "quality/documents.h"
#include "quality/ui/frmDocument.h"
#include "users/rights.h"

#include <vector>

namespace vrn_quality {

namespace {
void information(const QString& text)
{
    platform::prompter().MsgBox(text, platform::Buttons::OK, platform::Icon::Information, QString());
}
} // namespace

qint32 SelectDocument()
{
    std::vector<vrn_main::MatchRow> rows;
    dba::RecordsetPtr rs;
    if (dba::OpenDocuments(rs, QStringLiteral("*"), QString(), QStringLiteral("[Document Title]")) > 0)
        for (; !rs->Eof(); rs->MoveNext()) {
            const dba::DocumentsRecord d = dba::FetchDocuments(rs);
            rows.push_back({QString::number(d.ID), d.DocumentTitle, QString(), QString()});
        }
    // The recordset is released before the picker opens, so it is not held while the user chooses.
    rs.reset();
    if (rows.empty()) {
        information(QStringLiteral("There are no documents currently in the system"));
        return 0;
    }
    QString choice;
    if (!vrn_main::PickFromMatchList(rows, choice, nullptr, QStringLiteral("Select Document...")))
        return -1;
    return choice.toInt();
}

void OpenDocumentForm(qint32 documentId, bool isNew)
{
    dba::DocumentsRecord d;
    d.ID = documentId;
    if (!dba::GetDocuments(d, QStringLiteral("[ID]=%1").arg(documentId)))
        return;
    frmDocument::load()->Fill(d, isNew);
}

void AddNewDocument()
{
    if (!vrn_users::AccessFlags.aQualityDocuments)
        return;
    // A title whose row could not be written is offered again as typed,
    // until it is written or the box is cancelled.
    QString title;
    for (;;) {
        // The box takes the text to show and writes the answer to title, so the old title is
        // passed as a separate copy.
        const QString shown = title;
        if (!platform::prompter().InputBox(QStringLiteral("Enter the Title of your document"),
                                           QStringLiteral("New Quality Document"), shown, title)
            || title.isEmpty())
            return;
        // The count of database messages is taken before the insert. If it is the same afterwards,
        // the general message below is shown; a count that moved from 3 to 4 means the user has
        // already been told.
        const quint64 told = dba::DbMessagesShown();
        const qint32 id = AddDocument(title, vrn_main::Session.CurrentUserName, dba::Now());
        if (id > 0) {
            OpenDocumentForm(id, true);
            return;
        }
        if (dba::DbMessagesShown() == told)
            information(QStringLiteral("Could not add document record"));
    }
}

void EditDocument()
{
    if (!vrn_users::AccessFlags.eQualityDocuments)
        return;
    const qint32 id = SelectDocument();
    // Both 0 and -1 end here without a further message, as the picker has already told the user
    // when there is no document.
    if (id > 0)
        OpenDocumentForm(id, false);
}

void DeleteDocumentCommand()
{
    if (!vrn_users::AccessFlags.dQualityDocuments)
        return;
    const qint32 id = SelectDocument();
    if (id == 0) {
        information(QStringLiteral("There are no Quality Documents to delete"));
        return;
    }
    if (id < 0)
        return;
    // The open editor must not go on showing a document that is gone.
    if (frmDocument* w = frmDocument::instance(); w && w->DocumentID() == id)
        return information(QStringLiteral("Please close the document before deleting it."));
    if (!vrn_main::Confirm(QStringLiteral("Delete Document"), QStringLiteral("Are you sure you want to delete this document?")))
        return;
    if (!DeleteDocument(id))
        information(QStringLiteral("Document could not be deleted"));
}

} // namespace vrn_quality
