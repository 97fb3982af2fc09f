/*
 * Asks how to publish and carries out the answer. PublishSystem() checks the right to publish
 * before anything is shown, runs the modal dialog, copies the choice out of it and acts only after
 * the dialog is gone. The dialog presets itself from NeedToPublish(), and its Tag tells whether it
 * was left with O.K.
 */
#include "publish/ui/frmPublish.h"

#include "publish/flags.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace publish {

frmPublish::frmPublish(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPublish"));
    setWindowTitle(QStringLiteral("Distribute / Publish"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    const QString captions[3] = {
        QStringLiteral("View exising Quality System without republishing"),
        QStringLiteral("Publish Changes && View Quality System"),
        QStringLiteral("Re-publish entire system and View"),
    };
    // The index is the meaning of the button: optDistributeClick() and option() both rely on 0 for
    // viewing, 1 for the changes and 2 for everything.
    for (int i = 0; i < 3; ++i) {
        optDistribute[std::size_t(i)] = new QRadioButton(captions[i], this);
        optDistribute[std::size_t(i)]->setObjectName(QStringLiteral("optDistribute_%1").arg(i));
        layout->addWidget(optDistribute[std::size_t(i)]);
        connect(optDistribute[std::size_t(i)], &QRadioButton::clicked, this,
                [this, i] { optDistributeClick(i); });
    }
    chkNotify = new QCheckBox(QStringLiteral("Notify changes"), this);
    chkNotify->setObjectName(QStringLiteral("chkNotify"));
    layout->addWidget(chkNotify);

    auto* buttons = new QDialogButtonBox(this);
    cmdPublish[0] = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cmdPublish[1] = buttons->addButton(QStringLiteral("&O.K."), QDialogButtonBox::AcceptRole);
    cmdPublish[0]->setObjectName(QStringLiteral("cmdPublish_0"));
    cmdPublish[1]->setObjectName(QStringLiteral("cmdPublish_1"));
    cmdPublish[1]->setDefault(true);
    connect(cmdPublish[0], &QPushButton::clicked, this, [this] { cmdPublishClick(0); });
    connect(cmdPublish[1], &QPushButton::clicked, this, [this] { cmdPublishClick(1); });
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Opens on "publish the changes" when something is waiting to be published.
    const bool pending = NeedToPublish();
    // Setting a button from code does not emit clicked(), so optDistributeClick() does not run and
    // the notify box is set separately.
    optDistribute[pending ? 1 : 0]->setChecked(true);
    chkNotify->setChecked(pending);
}

PublishOption frmPublish::option() const
{
    if (optDistribute[2]->isChecked())
        return PublishOption::RepublishAll;
    if (optDistribute[1]->isChecked())
        return PublishOption::PublishChanges;
    return PublishOption::ViewOnly;
}

void frmPublish::optDistributeClick(int index)
{
    // Each click on an option sets the box anew, also over a choice the user made there before.
    chkNotify->setChecked(index != 0);
}

void frmPublish::cmdPublishClick(int index)
{
    // Set before accept() or reject() ends exec(), after which PublishSystem() reads it. The close
    // box leaves the initial "0".
    Tag = index == 1 ? QStringLiteral("1") : QStringLiteral("0");
    if (index == 1)
        accept();
    else
        reject();
}

void PublishSystem(QWidget* parent)
{
    if (!MayPublish())
        return;
    PublishOption option;
    bool notify;
    {
        // The inner block destroys the dialog before publishing starts, so both answers are copied
        // out first.
        frmPublish dialog(parent);
        dialog.exec();
        if (dialog.Tag != QStringLiteral("1"))
            return;
        option = dialog.option();
        notify = dialog.chkNotify->isChecked();
    }
    CarryOutPublishChoice(option, notify);
}

} // namespace publish
