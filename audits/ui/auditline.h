#pragma once
// The two controls of the audit schedule: a header row of twelve month cells
// with a caption at its left, and one line per process with its title and
// twelve audit cells. Both split their width the same way, so a header and
// the lines below it line up column for column.
#include <QColor>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <array>

namespace vrn_audits {

// The title part and the cells of a header or line that is `width` wide; the
// title part holds the totals' caption whole in the font of `metrics`.
struct ScheduleGeometry {
    ScheduleGeometry(int width, const QFontMetrics& metrics);
    QRect title(int height) const;
    QRect cell(int column, int height) const; // column 1 to 12
    // The column under x; 0 on the title, -1 past the last cell.
    int columnAt(int x) const;

    int titleWidth = 0;
    double cellWidth = 0;

    // The narrowest width that shows the totals' caption and every month's
    // label whole in the font of `metrics`.
    static int LeastWidth(const QFontMetrics& metrics);
};

class AuditHeader : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString HeaderCaption READ HeaderCaption WRITE SetHeaderCaption)
    Q_PROPERTY(int CurrentColumn READ CurrentColumn WRITE SetCurrentColumn)
    Q_PROPERTY(QVariant ColumnText READ ColumnText WRITE SetColumnText)
    Q_PROPERTY(QColor ColumnColour READ ColumnColour WRITE SetColumnColour)
public:
    // `upwards`: the arrow at the caption points up (the top header shows
    // hidden lines again) or down (the bottom header hides the top line).
    explicit AuditHeader(bool upwards, QWidget* parent = nullptr);

    QString HeaderCaption() const { return caption_; }
    void SetHeaderCaption(const QString& caption);
    int CurrentColumn() const { return current_; }
    void SetCurrentColumn(int column); // kept within 1 to 12
    QVariant ColumnText() const;
    void SetColumnText(const QVariant& text);
    QColor ColumnColour() const;
    void SetColumnColour(const QColor& colour);

signals:
    // A click on the caption's arrow or the wheel over the header.
    void Scroll();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool upwards_;
    QString caption_;
    int current_ = 1;
    std::array<QVariant, 12> text_{};
    std::array<QColor, 12> colour_{};
};

class AuditLine : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString LineTitle READ LineTitle WRITE SetLineTitle)
    Q_PROPERTY(qint32 ProcessID READ ProcessID WRITE SetProcessID)
    Q_PROPERTY(int CurrentCell READ CurrentCell WRITE SetCurrentCell)
    Q_PROPERTY(QVariant CellAuditID READ CellAuditID WRITE SetCellAuditID)
    Q_PROPERTY(QVariant CellAuditor READ CellAuditor WRITE SetCellAuditor)
    Q_PROPERTY(double LastAuditColumn READ LastAuditColumn WRITE SetLastAuditColumn)
    Q_PROPERTY(int Index READ Index)
public:
    explicit AuditLine(int index, QWidget* parent = nullptr);

    int Index() const { return index_; }

    // The title as a label takes it: "&&" shows one ampersand.
    QString LineTitle() const { return title_; }
    void SetLineTitle(const QString& title);
    qint32 ProcessID() const { return processId_; }
    void SetProcessID(qint32 id) { processId_ = id; }
    int CurrentCell() const { return current_; }
    void SetCurrentCell(int cell); // kept within 1 to 12
    // The current cell's audit [ID]; empty text when it holds none.
    QVariant CellAuditID() const;
    void SetCellAuditID(const QVariant& id);
    // The current cell's auditor; empty text when it holds no audit.
    QVariant CellAuditor() const;
    void SetCellAuditor(const QVariant& name);
    double LastAuditColumn() const { return lastAudit_; }
    void SetLastAuditColumn(double column);
    // Shows the current cell as it now is; the argument is the caller's index.
    void UpdateCell(int index);

    // Where a cell lies, for a menu popped up over it.
    QRect CellRect(int cell) const;

signals:
    // The shown auditor has already moved from `source` to `target`.
    void MoveAudit(int index, int source, int target);
    void SelectCell(int index, int cell);
    void OpenAudit(int index, int cell);
    void OpenProcess(int index);
    void OpenProcessAlt(int index);
    // 1 left, 2 right, 4 middle; the pressed cell is the current one.
    void AuditorMenu(int index, int button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Cell {
        QVariant id = QString();
        QVariant auditor = QString();
    };
    Cell& cell(int column) { return cells_[std::size_t(column - 1)]; }
    const Cell& cell(int column) const { return cells_[std::size_t(column - 1)]; }
    void select(int column);

    int index_;
    QString title_;
    qint32 processId_ = 0;
    int current_ = 1;
    double lastAudit_ = 0;
    std::array<Cell, 12> cells_{};
    int dragFrom_ = 0;     // the cell a drag started on, 0: none
    int dragOver_ = 0;     // the cell the drag is over
    QPoint pressAt_;
    bool dragging_ = false;
};

} // namespace vrn_audits
