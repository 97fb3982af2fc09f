/*
 * Asks for a text file, its delimiter, its text qualifier and whether it starts with a header row,
 * and passes these to ImportProcesses, which carries out the import. ImportRecords is the way in:
 * it runs the dialog modally and reports the change once the dialog has closed. An import does not
 * close the dialog, so several files can be taken in one visit, and the count kept is that of the
 * latest run.
 */
#include "quality/ui/frmImport.h"

#include "core/helpers.h"
#include "publish/flags.h"
#include "quality/import.h"
#include "publish/changes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vrn_quality {

frmImport::frmImport(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(QStringLiteral("Import Text File"));
    setModal(true);
    if (vrn_main::Startup.DebugMode)
        vrn_main::WriteDebugLog(objectName(), QStringLiteral("Loaded"));

    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    // Only processes: there is nothing else this import can write.
    Combo1->addItem(QStringLiteral("Quality Processes"));
    Combo1->setCurrentIndex(0);
    Text1 = new QLineEdit(QStringLiteral(","), this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text2 = new QLineEdit(QStringLiteral("\""), this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Check1 = new QCheckBox(QStringLiteral("Header Row (If not, VORN will assume compatible structure)"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Text3 = new QLineEdit(this);
    Text3->setObjectName(QStringLiteral("Text3"));
    Text3->setMinimumWidth(280);
    Command1 = new QPushButton(QStringLiteral("..."), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setFixedWidth(30);
    Command2 = new QPushButton(QStringLiteral("&Import"), this);
    Command2->setObjectName(QStringLiteral("Command2"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Type of Data to Import:"), Combo1);
    form->addRow(QStringLiteral("Record Delimiter"), Text1);
    form->addRow(QStringLiteral("Text Qualifier:"), Text2);
    form->addRow(Check1);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(Text3, 1);
    fileRow->addWidget(Command1);
    form->addRow(QStringLiteral("File Name:"), fileRow);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(Command2, 0, Qt::AlignRight);
    // This has to follow the filling of the layouts, because the size hint is worked out from the
    // widgets they hold.
    setFixedSize(sizeHint());

    // Whatever the file picker returns replaces the text, so an empty result clears a name typed
    // earlier.
    connect(Command1, &QPushButton::clicked, this, [this] {
        Text3->setText(vrn_main::BrowseForFile(QStringLiteral("Select Import File"), QString()));
    });
    connect(Command2, &QPushButton::clicked, this, [this] { import(); });
}

frmImport::~frmImport()
{
    if (vrn_main::Startup.DebugMode)
        vrn_main::WriteDebugLog(objectName(), QStringLiteral("UnLoaded"));
}

void frmImport::import()
{
    // One import at a time: the status updates let clicks through.
    Command2->setEnabled(false);
    // The fields are read afresh at each click, so changes made between two imports take effect.
    ImportOptions options;
    options.delimiter = Text1->text();
    options.qualifier = Text2->text();
    options.headerRow = Check1->isChecked();
    imported_ = ImportProcesses(Text3->text(), options);
    Command2->setEnabled(true);
}

void ImportRecords(QWidget* owner)
{
    // The result of exec is not looked at, since closing the window is the only way out and says
    // nothing about whether an import ran.
    frmImport dialog(owner);
    dialog.exec();
    publish::Changed(vrn_main::Change::ProcessesImported);
}

} // namespace vrn_quality
