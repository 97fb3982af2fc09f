#pragma once
// The main window's commands on quality documents and the document picker.
#include <QtGlobal>

namespace vrn_quality {

// The document picker: the chosen [ID]; 0 when there is no document, -1
// when cancelled.
qint32 SelectDocument();
// Shows the document in the editor; `isNew` for one created for it. Nothing
// when the row is missing.
void OpenDocumentForm(qint32 documentId, bool isNew);
// "New Document": asks for the title, inserts the draft and opens it.
void AddNewDocument();
// "Open Document": the picker, then the editor.
void EditDocument();
// "Delete Document": the picker, a question, then the row goes.
void DeleteDocumentCommand();

} // namespace vrn_quality
