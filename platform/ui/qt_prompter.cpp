#include "platform/ui/qt_prompter.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

namespace platform {

namespace {
QWidget* owner() { return QApplication::activeWindow(); }

QString titleOr(const QString& title) { return title.isEmpty() ? AppTitle() : title; }

QMessageBox::StandardButtons standardButtons(Buttons b)
{
    switch (b) {
    case Buttons::OK: return QMessageBox::Ok;
    case Buttons::OKCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Buttons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    case Buttons::AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButton defaultButton(Buttons b, Icon icon)
{
    switch (DefaultAnswer(b, icon)) {
    case Answer::OK: return QMessageBox::Ok;
    case Answer::Cancel: return QMessageBox::Cancel;
    case Answer::Yes: return QMessageBox::Yes;
    case Answer::No: return QMessageBox::No;
    case Answer::Retry: return QMessageBox::Retry;
    case Answer::Abort: return QMessageBox::Abort;
    case Answer::Ignore: return QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon boxIcon(Icon i)
{
    switch (i) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// A message box that shows its whole text on its screen. The box wraps its
// text to a width it chooses when it shows; the program's windows are fitted
// to their area before that, from their size hints, which here are the
// size the box will take rather than that of its text on one line. A text
// taller than the screen scrolls, across never.
class TextBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

    // Plans the box's size on the screen it opens on; call before it shows.
    void Plan()
    {
        label_ = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        auto* grid = qobject_cast<QGridLayout*>(layout());
        if (!label_ || !grid)
            return;
        const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
        if (!s)
            return;
        // Room for the window manager's frame and caption.
        const QRect avail = s->availableGeometry();
        const int maxWidth = avail.width() * 9 / 10;
        const int maxHeight = avail.height() * 9 / 10 - QFontMetrics(font()).height() * 2;
        // As the box chooses: the text on one line where it is short, else
        // wrapped to about half the screen or to its longest word.
        const int softLimit = std::min(avail.width() / 2, 500);
        label_->setWordWrap(false);
        grid->invalidate();
        const int oneLine = grid->totalMinimumSize().width();
        label_->setWordWrap(true);
        grid->invalidate();
        int width = oneLine <= softLimit ? oneLine : std::max(softLimit, grid->totalMinimumSize().width());
        width = std::min(width, maxWidth);
        int height = grid->hasHeightForWidth() ? grid->totalHeightForWidth(width) : grid->totalSizeHint().height();
        if (height > maxHeight) {
            // Too tall: the text scrolls, in the place it had.
            int index = grid->indexOf(label_);
            int row = 0, column = 0, rows = 1, columns = 1;
            grid->getItemPosition(index, &row, &column, &rows, &columns);
            grid->removeWidget(label_);
            scroll_ = new QScrollArea(this);
            scroll_->setObjectName(QStringLiteral("vornTextScroll"));
            scroll_->setFrameShape(QFrame::NoFrame);
            scroll_->setWidgetResizable(true);
            scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroll_->setWidget(label_);
            grid->addWidget(scroll_, row, column, rows, columns);
            grid->invalidate();
            // What the box takes besides the text's area.
            const QSize chrome = grid->totalMinimumSize() - scroll_->minimumSizeHint();
            const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_) + 2;
            width = std::min(std::max(width, softLimit), maxWidth);
            scroll_->setMinimumSize(std::max(width - chrome.width(), bar * 3), std::max(maxHeight - chrome.height(), bar * 3));
            grid->invalidate();
            width = grid->totalMinimumSize().width();
            height = grid->totalMinimumSize().height();
        }
        planned_ = QSize(width, height);
    }

    QSize sizeHint() const override { return planned_.isValid() ? planned_ : QMessageBox::sizeHint(); }
    QSize minimumSizeHint() const override
    {
        return planned_.isValid() ? planned_ : QMessageBox::minimumSizeHint();
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        keepWrapped();
    }
    bool event(QEvent* event) override
    {
        const bool done = QMessageBox::event(event);
        if (event->type() == QEvent::LayoutRequest)
            keepWrapped();
        return done;
    }

private:
    // The box unwraps a text it finds narrow; in the scrolling area it stays wrapped.
    void keepWrapped()
    {
        if (scroll_ && label_ && !label_->wordWrap())
            label_->setWordWrap(true);
    }

    QLabel* label_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QSize planned_;
};

Answer answerOf(int button)
{
    switch (button) {
    case QMessageBox::Cancel: return Answer::Cancel;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Retry: return Answer::Retry;
    case QMessageBox::Abort: return Answer::Abort;
    case QMessageBox::Ignore: return Answer::Ignore;
    default: return Answer::OK;
    }
}
} // namespace

Answer QtPrompter::MsgBox(const QString& text, Buttons buttons, Icon icon, const QString& title)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    TextBox box(boxIcon(icon), titleOr(title), shown, standardButtons(buttons), owner());
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton(buttons, icon));
    box.Plan();
    return answerOf(box.exec());
}

bool QtPrompter::InputBox(const QString& prompt, const QString& title, const QString& defaultValue,
                          QString& value)
{
    QInputDialog dialog(owner());
    dialog.setWindowTitle(titleOr(title));
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(defaultValue);
    // Wide enough for the whole caption (beside the title bar's buttons) and
    // for a long value such as an address, within the screen.
    const QFontMetrics fm(dialog.font());
    const int captionWidth = fm.horizontalAdvance(dialog.windowTitle()) * 5 / 4 + 140;
    const int valueWidth = fm.horizontalAdvance(defaultValue) + 60;
    int width = std::max({captionWidth, valueWidth, 360});
    if (const QScreen* screen = dialog.screen())
        width = std::min(width, screen->availableGeometry().width() * 4 / 5);
    dialog.setMinimumWidth(width);
    const bool ok = dialog.exec() == QDialog::Accepted;
    value = ok ? dialog.textValue() : QString();
    return ok;
}

QString QtPrompter::OpenFileName(const QString& title, const QString& startPath, const QString& filter)
{
    return QFileDialog::getOpenFileName(owner(), title, startPath, filter);
}

QString QtPrompter::SaveFileName(const QString& title, const QString& proposedPath, const QString& filter)
{
    return QFileDialog::getSaveFileName(owner(), title, proposedPath, filter);
}

QString QtPrompter::ExistingFolder(const QString& title, const QString& startPath)
{
    return QFileDialog::getExistingDirectory(owner(), title, startPath);
}

bool QtPrompter::PrinterSetup()
{
    // The printer set-up form: the printer and its settings, no page range or copies.
    QPrinter printer;
    QPrintDialog dialog(&printer, owner());
    dialog.setWindowTitle(QStringLiteral("Printer Setup"));
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, false);
    return dialog.exec() == QDialog::Accepted;
}


} // namespace platform
