#pragma once
// The publish dialog: look at the site unchanged, publish the changes, or
// republish everything, and whether to notify.
#include "publish/run.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QPushButton;
class QRadioButton;

namespace publish {

class frmPublish : public QDialog {
    Q_OBJECT
public:
    explicit frmPublish(QWidget* parent = nullptr);

    std::array<QRadioButton*, 3> optDistribute{};
    QCheckBox* chkNotify = nullptr;
    std::array<QPushButton*, 2> cmdPublish{}; // 0 Cancel, 1 O.K.

    // "1" after O.K., "0" after Cancel or the close box.
    QString Tag = QStringLiteral("0");

    PublishOption option() const;

private:
    void optDistributeClick(int index);
    void cmdPublishClick(int index);
};

// File > Distribute / Publish Quality System: the whole command, dialog
// included. Does nothing for a user without the right to publish.
void PublishSystem(QWidget* parent = nullptr);

} // namespace publish
