/*
 * Draws the audit schedule and turns mouse and keyboard input into signals: AuditHeader is a bar
 * with a caption, a scroll arrow and twelve coloured labels, AuditLine a row with a title and
 * twelve month cells. Both take their layout from ScheduleGeometry, for painting as well as for
 * finding the column under the mouse, so bars and rows of equal width and font line up. The column
 * accessors work on a current column or cell, which has to be set first. A move changes the
 * auditor texts in the row before MoveAudit is emitted; nothing here touches the database.
 */
#include "audits/ui/auditline.h"

#include <QLocale>
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace vrn_audits {

namespace {

constexpr int Columns = 12;

// Forces a column into 1 to 12 (0 becomes 1, 13 becomes 12), so that the current column less one
// is a valid array index.
int boundColumn(int column) { return std::clamp(column, 1, Columns); }

// Black or white, whichever reads better on the background.
QColor textOn(const QColor& background)
{
    // Weighted by how bright each part looks to the eye: full blue comes to about 29 and full red
    // to 76, which take white text, while full green comes to about 150 and takes black.
    const double luma = 0.299 * background.red() + 0.587 * background.green() + 0.114 * background.blue();
    return luma < 140 ? QColor(Qt::white) : QColor(Qt::black);
}

// The text as it fits: whole, else cut with an ellipsis while a few letters
// still show, else the initials of its words.
QString fitted(const QFontMetrics& fm, const QString& text, int width)
{
    if (fm.horizontalAdvance(text) <= width)
        return text;
    if (width >= fm.horizontalAdvance(QStringLiteral("Mmmm")))
        return fm.elidedText(text, Qt::ElideRight, width);
    // Two or more blanks in a row yield no empty word, on which front() would be invalid. "Quality
    // Team" becomes "QT", and even that is cut when the cell is too narrow.
    QString initials;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        initials += word.front();
    return fm.elidedText(initials, Qt::ElideRight, width);
}

// Undoes the doubling that ScheduleLineTitle applies. The painter is not asked to treat "&" as a
// shortcut mark, so a doubled sign would appear as two.
QString shownTitle(const QString& title)
{
    QString t = title;
    return t.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

const QColor OccupiedFill(255, 241, 196);
const QColor OccupiedEdge(196, 160, 64);
const QColor UnassignedFill(253, 222, 222);
const QColor UnassignedEdge(196, 96, 96);
const QColor LastAuditMark(40, 130, 60);

} // namespace

// ------------------------------------------------------------ geometry

namespace {

// The widest totals' caption a schedule shows, with the scroll arrow beside it.
int leastTitleWidth(const QFontMetrics& metrics)
{
    // The font height and 24 pixels leave room for the arrow and the margins that
    // AuditHeader::paintEvent takes off the caption.
    return metrics.horizontalAdvance(QStringLiteral("Total Audits: 9999 (Average: 999)")) + metrics.height() + 24;
}

} // namespace

// The title takes a fifth of the width, held to 150 to 300 pixels, and is widened for the totals'
// caption as long as that stays within half the width. At 1200 pixels with a caption need of 260,
// the fifth is 240, so the title gets 260 and each cell 78.33. titleWidth must be declared before
// cellWidth, whose initialiser reads it. The floor of 1.0 keeps columnAt from dividing by zero on
// a very narrow widget.
ScheduleGeometry::ScheduleGeometry(int width, const QFontMetrics& metrics)
    : titleWidth(std::max(std::clamp(width / 5, 150, 300), std::min(leastTitleWidth(metrics), width / 2)))
    , cellWidth(std::max(1.0, double(width - titleWidth) / Columns))
{
}

// Two needs are met at once: twice the title need, because the constructor widens the title only
// up to half the width, and the title plus twelve labels. The 6 spare pixels for each label cover
// the 4 that the header's fit test takes off and what rounding may cost a cell.
int ScheduleGeometry::LeastWidth(const QFontMetrics& metrics)
{
    int label = 0;
    for (int month = 1; month <= 12; ++month)
        label = std::max(label, metrics.horizontalAdvance(QLocale().monthName(month, QLocale::LongFormat).left(3)
                                                          + QStringLiteral("-27")));
    // The title part takes at most half the width.
    return std::max(2 * leastTitleWidth(metrics), leastTitleWidth(metrics) + Columns * (label + 6));
}

QRect ScheduleGeometry::title(int height) const { return {0, 0, titleWidth, height}; }

QRect ScheduleGeometry::cell(int column, int height) const
{
    // Both edges come from the same rounded formula, so the right edge of one cell is the left
    // edge of the next and no gap or overlap builds up. Cells of 78.33 pixels start at offsets 0,
    // 78 and 157 and are 78, 79 and 78 wide.
    const int left = titleWidth + int(std::lround((column - 1) * cellWidth));
    const int right = titleWidth + int(std::lround(column * cellWidth));
    return {left, 0, right - left, height};
}

// Gives 0 for the title and for anything left of it, 1 to 12 for a month, and -1 to the right of
// the last cell. Callers that need a month must therefore test for both 0 and -1.
int ScheduleGeometry::columnAt(int x) const
{
    if (x < titleWidth)
        return 0;
    const int c = int((x - titleWidth) / cellWidth) + 1;
    return c > Columns ? -1 : c;
}

// ------------------------------------------------------------ header

AuditHeader::AuditHeader(bool upwards, QWidget* parent)
    : QWidget(parent)
    , upwards_(upwards)
{
    text_.fill(QString());
    // Qt no longer clears the background with this set, so paintEvent has to cover the whole
    // widget, which its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void AuditHeader::SetHeaderCaption(const QString& caption)
{
    caption_ = caption;
    // The tool tip carries the whole caption because the painted one may be cut with an ellipsis.
    setToolTip(caption + (upwards_ ? QStringLiteral("\nClick the arrow to show the lines hidden above again.")
                                   : QStringLiteral("\nClick the arrow to hide the top line.")));
    update();
}

// Selects the column that the text and colour accessors below work on. No repaint is needed, since
// the header does not show which column is current.
void AuditHeader::SetCurrentColumn(int column) { current_ = boundColumn(column); }

QVariant AuditHeader::ColumnText() const { return text_[std::size_t(current_ - 1)]; }

void AuditHeader::SetColumnText(const QVariant& text)
{
    text_[std::size_t(current_ - 1)] = text;
    update();
}

QColor AuditHeader::ColumnColour() const { return colour_[std::size_t(current_ - 1)]; }

void AuditHeader::SetColumnColour(const QColor& colour)
{
    colour_[std::size_t(current_ - 1)] = colour;
    update();
}

void AuditHeader::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const ScheduleGeometry g(width(), fontMetrics());
    const int h = height();
    p.fillRect(rect(), palette().button());

    // The caption with the arrow that scrolls.
    const QRect title = g.title(h);
    // Half the arrow's width. At a height of 24 it is 6, so the arrow runs from x = 6 to 18 and
    // the caption starts at 12 + 2 * 6 = 24.
    const int a = std::max(4, h / 4);
    const QPoint mid(title.left() + 6 + a, h / 2);
    QPainterPath arrow;
    if (upwards_) {
        arrow.moveTo(mid.x() - a, mid.y() + a / 2);
        arrow.lineTo(mid.x() + a, mid.y() + a / 2);
        arrow.lineTo(mid.x(), mid.y() - a / 2 - 1);
    } else {
        arrow.moveTo(mid.x() - a, mid.y() - a / 2);
        arrow.lineTo(mid.x() + a, mid.y() - a / 2);
        arrow.lineTo(mid.x(), mid.y() + a / 2 + 1);
    }
    arrow.closeSubpath();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillPath(arrow, palette().buttonText());
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(palette().buttonText().color());
    const QRect text = title.adjusted(12 + 2 * a, 0, -4, 0);
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(caption_, Qt::ElideRight, text.width()));

    // Labels that do not fit take a smaller type before they are cut; all
    // take the same one, so the row reads as one line.
    QFont f = font();
    const auto fits = [&](const QFont& font) {
        for (int c = 1; c <= Columns; ++c)
            if (QFontMetrics(font).horizontalAdvance(text_[std::size_t(c - 1)].toString()) > g.cell(c, h).width() - 4)
                return false;
        return true;
    };
    // Shrinks in half-point steps until every label fits or 6.5 points are reached; what is still
    // too wide is cut when drawn. A font sized in pixels reports -1 here, so it skips the loop and
    // keeps its size.
    while (!fits(f) && f.pointSizeF() > 6.5)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    p.setFont(f);
    for (int c = 1; c <= Columns; ++c) {
        const QRect r = g.cell(c, h);
        const QColor& colour = colour_[std::size_t(c - 1)];
        // A column whose colour was never set holds an invalid QColor and keeps the button
        // background and text colour.
        if (colour.isValid())
            p.fillRect(r, colour);
        p.setPen(colour.isValid() ? textOn(colour) : palette().buttonText().color());
        const QString label = text_[std::size_t(c - 1)].toString();
        p.drawText(r, Qt::AlignCenter, QFontMetrics(f).elidedText(label, Qt::ElideRight, r.width() - 2));
    }
    // The separators come after the colour fills, which would otherwise paint over them.
    p.setPen(palette().mid().color());
    for (int c = 1; c <= Columns; ++c)
        p.drawLine(g.cell(c, h).topLeft(), g.cell(c, h).bottomLeft());
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// The whole title part answers the click, not just the arrow's own shape.
void AuditHeader::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && ScheduleGeometry(width(), fontMetrics()).columnAt(event->position().toPoint().x()) == 0)
        emit Scroll();
}

void AuditHeader::wheelEvent(QWheelEvent* event)
{
    const int dy = event->angleDelta().y();
    // Each bar reacts only to its own direction: the upward one to a positive delta, the other to
    // a negative one. An event gives one Scroll signal however large its delta is.
    if ((upwards_ && dy > 0) || (!upwards_ && dy < 0))
        emit Scroll();
    // Accepted in either direction, so that the event does not go on to a parent widget and scroll
    // that as well.
    event->accept();
}

// ------------------------------------------------------------ line

AuditLine::AuditLine(int index, QWidget* parent)
    : QWidget(parent)
    , index_(index)
{
    // Lets the row take the focus by Tab and by click; without focus it would get no key events.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void AuditLine::SetLineTitle(const QString& title)
{
    title_ = title;
    update();
}

void AuditLine::SetCurrentCell(int cell)
{
    // Unlike the header, the row shows its current cell by a frame while it has the focus, so a
    // change needs a repaint.
    current_ = boundColumn(cell);
    update();
}

QVariant AuditLine::CellAuditID() const { return cell(current_).id; }
// The id is not painted, so setting it asks for no repaint, whereas a new auditor does.
void AuditLine::SetCellAuditID(const QVariant& id) { cell(current_).id = id; }
QVariant AuditLine::CellAuditor() const { return cell(current_).auditor; }
void AuditLine::SetCellAuditor(const QVariant& name) { cell(current_).auditor = name; update(); }

void AuditLine::SetLastAuditColumn(double column)
{
    lastAudit_ = column;
    update();
}

void AuditLine::UpdateCell(int) { update(CellRect(current_)); }

QRect AuditLine::CellRect(int column) const { return ScheduleGeometry(width(), fontMetrics()).cell(boundColumn(column), height()); }

void AuditLine::select(int column)
{
    // The current cell is set before the signal goes out, so a slot that reads CellAuditID or
    // CellAuditor gets the selected cell.
    SetCurrentCell(column);
    emit SelectCell(index_, current_);
}

void AuditLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const ScheduleGeometry g(width(), fontMetrics());
    const int h = height();
    p.fillRect(rect(), index_ % 2 ? palette().alternateBase() : palette().base());

    const QRect title = g.title(h).adjusted(6, 0, -4, 0);
    p.setPen(palette().text().color());
    p.drawText(title, Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(shownTitle(title_), Qt::ElideRight, title.width()));

    p.setPen(palette().midlight().color());
    for (int c = 1; c <= Columns; ++c)
        p.drawLine(g.cell(c, h).topLeft(), g.cell(c, h).bottomLeft());

    // Columns before the plan draw no mark: of the values LastAuditColumn yields, -10 to 1, only 1
    // passes.
    if (lastAudit_ >= 1 && lastAudit_ <= Columns) {
        // The month of the last completed audit, when it lies on the plan.
        const QRect r = g.cell(int(lastAudit_), h);
        QPainterPath mark;
        mark.moveTo(r.left() + 1, r.top());
        mark.lineTo(r.left() + 8, r.top());
        mark.lineTo(r.left() + 1, r.top() + 7);
        mark.closeSubpath();
        p.fillPath(mark, LastAuditMark);
    }

    p.setRenderHint(QPainter::Antialiasing, true);
    for (int c = 1; c <= Columns; ++c) {
        const Cell& cl = cell(c);
        const QString auditor = cl.auditor.toString();
        // Here 2 pixels go off each side and the text loses 3 more on each, 10 in all. The fitted
        // width of the cell width less 11 thus leaves one to spare: 67 for a cell of 78.33.
        const QRect r = g.cell(c, h).adjusted(2, 2, -2, -2);
        // The outline of the drop target has to come before empty cells are skipped below, because
        // a free month is just such a cell.
        if (dragging_ && c == dragOver_ && c != dragFrom_) {
            const bool vacant = cell(c).auditor.toString().isEmpty();
            p.setPen(QPen(vacant ? palette().highlight().color() : QColor(Qt::red), 1.5, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r, 3, 3);
        }
        if (auditor.isEmpty())
            continue;
        // A "?" stands for an audit without an auditor. The cell still counts as occupied, so it
        // can be dragged and blocks a drop, while an empty text means a free month.
        const bool unassigned = auditor == QStringLiteral("?");
        QColor fill = unassigned ? UnassignedFill : OccupiedFill;
        if (dragging_ && c == dragFrom_)
            fill = fill.lighter(112);
        p.setPen(unassigned ? UnassignedEdge : OccupiedEdge);
        p.setBrush(fill);
        p.drawRoundedRect(r, 3, 3);
        p.setPen(dragging_ && c == dragFrom_ ? palette().placeholderText().color() : QColor(Qt::black));
        // Fitted to the narrowest cell, so that one name reads the same in every month.
        p.drawText(r.adjusted(3, 0, -3, 0), Qt::AlignCenter, fitted(p.fontMetrics(), auditor, int(g.cellWidth) - 11));
    }
    p.setRenderHint(QPainter::Antialiasing, false);

    // Drawn after the cells so that their fills do not cover the frame.
    if (hasFocus()) {
        p.setPen(QPen(palette().highlight().color(), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(g.cell(current_, h).adjusted(1, 1, -1, -1));
    }
    p.setPen(palette().midlight().color());
    p.drawLine(0, h - 1, width(), h - 1);
}

void AuditLine::mousePressEvent(QMouseEvent* event)
{
    const int c = ScheduleGeometry(width(), fontMetrics()).columnAt(event->position().toPoint().x());
    if (c < 1)
        return;
    // Comes before AuditorMenu is emitted, so that the slot finds the clicked cell as the current
    // one.
    select(c);
    // Only arms a drag, and only from an occupied cell; mouseMoveEvent starts it once the pointer
    // has gone far enough.
    if (event->button() == Qt::LeftButton && !cell(c).auditor.toString().isEmpty()) {
        dragFrom_ = c;
        dragOver_ = c;
        pressAt_ = event->position().toPoint();
    }
    // The signal carries 1 for left, 2 for right and 4 for middle. Other buttons select the cell
    // but emit no AuditorMenu.
    int button = 0;
    switch (event->button()) {
    case Qt::LeftButton: button = 1; break;
    case Qt::RightButton: button = 2; break;
    case Qt::MiddleButton: button = 4; break;
    default: break;
    }
    if (button)
        emit AuditorMenu(index_, button);
}

void AuditLine::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragFrom_)
        return;
    const QPoint at = event->position().toPoint();
    // Small movements during a click do not count as a drag. Once it has begun the distance no
    // longer matters, so the pointer may come back close to where it started.
    if (!dragging_ && (at - pressAt_).manhattanLength() < QApplication::startDragDistance())
        return;
    if (!dragging_)
        setCursor(Qt::ClosedHandCursor);
    dragging_ = true;
    // Over the title or beyond the last month this is 0 or -1, which matches no cell, so no target
    // is outlined.
    dragOver_ = ScheduleGeometry(width(), fontMetrics()).columnAt(at.x());
    update();
}

void AuditLine::mouseReleaseEvent(QMouseEvent* event)
{
    // The drag state is copied and cleared before any test, so every way out of this method ends
    // the drag and restores the cursor, also when another button was released.
    const int from = dragFrom_;
    const bool dragged = dragging_;
    dragFrom_ = dragOver_ = 0;
    dragging_ = false;
    unsetCursor();
    update();
    if (!dragged || event->button() != Qt::LeftButton)
        return;
    const int to = ScheduleGeometry(width(), fontMetrics()).columnAt(event->position().toPoint().x());
    // An audit moves only onto a free month of its own line.
    if (to < 1 || to == from || !cell(to).auditor.toString().isEmpty())
        return;
    // Only the auditor's name changes cells; the audit id stays in the old cell, where a slot of
    // MoveAudit can still read it. The difference of the two columns is the number of months: from
    // 3 to 5 is 2, from 5 to 3 is -2.
    cell(to).auditor = cell(from).auditor;
    cell(from).auditor = QString();
    emit MoveAudit(index_, from, to);
}

// The base class would treat the second press as an ordinary one. As it is not called, a double
// click arms no new drag and emits AuditorMenu no second time. OpenAudit also goes out for a month
// without an audit.
void AuditLine::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int c = ScheduleGeometry(width(), fontMetrics()).columnAt(event->position().toPoint().x());
    if (c == 0)
        emit OpenProcess(index_);
    else if (c > 0)
        emit OpenAudit(index_, c);
}

void AuditLine::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int to = current_ + (event->key() == Qt::Key_Left ? -1 : 1);
        // At either end of the row the key is still accepted, but neither the selection nor an
        // audit moves.
        if (to < 1 || to > Columns)
            break;
        if (!ctrl) {
            select(to);
            break;
        }
        // Ctrl and an arrow move the current cell's audit by one month.
        const int from = current_;
        // The same rule as for dragging: there must be an audit to move, and the target month must
        // be free.
        if (cell(from).auditor.toString().isEmpty() || !cell(to).auditor.toString().isEmpty())
            break;
        cell(to).auditor = cell(from).auditor;
        cell(from).auditor = QString();
        update();
        emit MoveAudit(index_, from, to);
        // A slot run by the signal may have changed the cells again; the selection follows the
        // audit only if the target still holds one.
        if (!cell(to).auditor.toString().isEmpty())
            select(to);
        break;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (ctrl)
            emit OpenProcessAlt(index_);
        else
            emit OpenAudit(index_, current_);
        break;
    case Qt::Key_Menu:
        // Passes the number of a right click, so that the menu key acts like one on the current
        // cell.
        emit AuditorMenu(index_, 2);
        break;
    default:
        // Keys not handled here go to the base class, and the return skips the accept below so
        // that a parent may still use them.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool AuditLine::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int c = ScheduleGeometry(width(), fontMetrics()).columnAt(help->pos().x());
        QString tip;
        if (c == 0) {
            tip = shownTitle(title_) + QStringLiteral("\nDouble-click to open the process.");
        } else if (c > 0 && !cell(c).auditor.toString().isEmpty()) {
            // Giving arg both strings at once fills the two marks in one pass, so a "%2" inside
            // the first text would not be replaced.
            tip = QStringLiteral("Audit %1, auditor %2\nDouble-click to open it, drag it to another month to move "
                                 "it, right-click to choose its auditor.")
                      .arg(cell(c).id.toString(), cell(c).auditor.toString());
        }
        // Over a free month or beyond the last one there is nothing to say, and a tip still open
        // from a neighbouring cell has to go.
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    // The frame around the current cell depends on the focus, so gaining or losing it calls for a
    // repaint.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        update();
    return QWidget::event(event);
}

} // namespace vrn_audits
