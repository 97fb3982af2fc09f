/*
 * Builds the modal dialog in which a clause's reference, title, explanation and notes are typed,
 * and turns its closing into an answer. The buttons, the close box and Esc all end in
 * Command1_Click, which sets ACTION to "1" for OK or "0" for a confirmed cancel and hides the
 * window. Nothing is stored here: the caller fills the fields before showing the dialog and reads
 * them and ACTION afterwards.
 */
#include "quality/ui/frmPurposeItem.h"
#include "core/ui/placement.h"

#include "core/helpers.h"
#include "platform/prompter.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vrn_quality {

frmPurposeItem::frmPurposeItem(QWidget* parent)
    : QDialog(parent)
{
    // Set before the log line below, which writes objectName().
    setObjectName(QStringLiteral("frmPurposeItem"));
    vrn_main::CentreOnScreen(this);
    vrn_main::WriteDebugLog(objectName(), QStringLiteral("Loaded"));
    setModal(true);
    auto* col = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    Text1_2 = new QLineEdit(this);
    Text1_2->setObjectName(QStringLiteral("Text1_2"));
    Text1_3 = new QLineEdit(this);
    Text1_3->setObjectName(QStringLiteral("Text1_3"));
    Text1_4 = new QPlainTextEdit(this);
    Text1_4->setObjectName(QStringLiteral("Text1_4"));
    Text1_5 = new QPlainTextEdit(this);
    Text1_5->setObjectName(QStringLiteral("Text1_5"));
    for (QPlainTextEdit* t : {Text1_4, Text1_5}) {
        // Without this, Tab would put a tab character into the text instead of moving to the next
        // field.
        t->setTabChangesFocus(true);
        t->setMinimumHeight(90);
    }
    form->addRow(QStringLiteral("Reference \"Clause\""), Text1_2);
    form->addRow(QStringLiteral("Title"), Text1_3);
    form->addRow(QStringLiteral("Explanation"), Text1_4);
    form->addRow(QStringLiteral("Notes"), Text1_5);
    col->addLayout(form);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    Command1[1] = new QPushButton(QStringLiteral("&OK"), this);
    Command1[1]->setObjectName(QStringLiteral("Command1_1"));
    Command1[0] = new QPushButton(QStringLiteral("&Cancel"), this);
    Command1[0]->setObjectName(QStringLiteral("Command1_0"));
    row->addWidget(Command1[1]);
    row->addWidget(Command1[0]);
    col->addLayout(row);
    connect(Command1[0], &QPushButton::clicked, this, [this] { Command1_Click(0); });
    connect(Command1[1], &QPushButton::clicked, this, [this] { Command1_Click(1); });
    resize(480, 380);
}

frmPurposeItem::~frmPurposeItem()
{
    vrn_main::WriteDebugLog(objectName(), QStringLiteral("UnLoaded"));
}

// OK needs text in at least one of the four fields; a single space is enough, as nothing is
// trimmed. A refused OK or a declined cancel leaves the window open and ACTION as it was.
void frmPurposeItem::Command1_Click(int index)
{
    if (index == 1) {
        if (Text1_2->text().isEmpty() && Text1_3->text().isEmpty() && Text1_4->toPlainText().isEmpty()
            && Text1_5->toPlainText().isEmpty()) {
            platform::prompter().MsgBox(QStringLiteral("You must enter some information, before you can save."),
                                        platform::Buttons::OK, platform::Icon::Information,
                                        QStringLiteral("Information required"));
            return;
        }
        // ACTION is set before hide(), which ends a running exec() and hands control back to the
        // caller. The fields keep their text while hidden.
        ACTION = QStringLiteral("1");
        hide();
        return;
    }
    if (!vrn_main::Confirm(QStringLiteral("Deleting Item"),
                           QStringLiteral("You will loose any information on this form, are you sure?")))
        return;
    ACTION = QStringLiteral("0");
    hide();
}

// The inherited reject() would close without the question and leave ACTION at its initial "1",
// which DisplayPurposeItem takes as a save.
void frmPurposeItem::reject() { Command1_Click(0); }

} // namespace vrn_quality
