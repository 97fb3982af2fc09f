#pragma once
// The document editor: one quality document with its text, properties,
// owners and links. One window, filled again for each document opened.
#include "data/documents.h"
#include "quality/documents.h"
#include "changes/changecontrol.h"
#include "quality/ui/editorwindow.h"

#include <QString>
#include <array>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace platform {
class TextReviser;
}

namespace vrn_quality {

class frmDocument : public EditorWindow {
    Q_OBJECT
public:
    // The open editor, or nullptr.
    static frmDocument* instance();
    // Loads the editor (running its load step) when it is not open.
    static frmDocument* load();

    // Fills the window from the row and shows it; `isNew` for a document
    // created for this window. The markers start afresh. False when the
    // document shown before refused to close.
    bool Fill(const dba::DocumentsRecord& document, bool isNew);
    qint32 DocumentID() const;
    DocumentEdits Edits() const;

    // The handlers.
    void Command1_Click(int index); // 0 O.K., 1 Cancel, 2 Preview
    void Command2_Click(int index); // owners: 0 Add, 1 Edit, 2 Delete
    void Command3_Click(int index); // links: 0 Add, 1 Edit, 2 Delete
    void Check2_Click();

    // Top.
    QLabel* DOCID = nullptr;
    QLineEdit* Text1 = nullptr;
    QLabel* Image1 = nullptr;
    QTabWidget* SSTab1 = nullptr;
    // Document.
    platform::TextReviser* TextReviser1 = nullptr;
    platform::TextReviser* TextReviser2 = nullptr; // renders the preview only
    // Properties.
    QLineEdit* Text2 = nullptr;
    QLabel* Label10 = nullptr; // creation date
    QLabel* Label7 = nullptr;  // revision
    QLabel* Label8 = nullptr;  // last edited
    QLabel* Label9 = nullptr;  // by
    QCheckBox* Check2 = nullptr; // "Draft"
    QCheckBox* Check1 = nullptr; // "Publish && Add Link to Quality Index"
    QTreeWidget* ListView1 = nullptr;
    std::array<QPushButton*, 3> Command2{};
    // Links.
    QTreeWidget* ListView2 = nullptr;
    std::array<QPushButton*, 3> Command3{};
    // Bottom.
    std::array<QPushButton*, 3> Command1{};

    // The markers: "2" opened, "3" created and never saved, "1" O.K., "0" cancel.
    QString ACTION = QStringLiteral("2");
    QString CHANGED = QStringLiteral("FALSE");
    // The change summary of a save that failed, offered again by the next.
    std::optional<vrn_changes::ChangeSummary> UnsavedSummary;

protected:
    bool closeDecision() override;
    void formUnload() override;
    void forget() override;

private:
    frmDocument();
    ~frmDocument() override;
    void formLoad();
    void markChanged();
    void refillOwners();
    void fillLinks();
    void fixFileName();
    void preview();
    // Why the typed file name may not be saved; empty when it may.
    QString fileNameProblem() const;
    bool savePath();
    bool filling_ = false;
    // Made for this window: its first save is one even where nothing was typed.
    bool newDocument_ = false;
};

} // namespace vrn_quality
