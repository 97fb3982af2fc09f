#pragma once
// The amendment-log window: the log's rows under a filter, with manual
// entries added, edited and deleted.
#include "changes/updatelog.h"

#include <QWidget>

class QPushButton;
class QTreeWidget;

namespace vrn_changes {

class frmUpdateLogList : public QWidget {
    Q_OBJECT
public:
    // Opens the window, or brings the open one forward.
    static frmUpdateLogList* ShowWindow();
    static frmUpdateLogList* instance();

    // The filter buttons (0 all, 1 processes, 2 documents).
    void Option1_Click(int index);
    // 0 Add, 1 Edit, 2 Delete.
    void Command1_Click(int index);

    QPushButton* Option1[3] = {};
    QPushButton* Command1[3] = {};
    QTreeWidget* ListView1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    frmUpdateLogList();
    ~frmUpdateLogList() override;
    void fill(bool newestFirst);
    UpdateLogFilter filter() const;
};

} // namespace vrn_changes
