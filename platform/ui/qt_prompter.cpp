#include "platform/ui/qt_prompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QFontMetrics>
#include <QScreen>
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
    QMessageBox box(boxIcon(icon), titleOr(title), shown, standardButtons(buttons), owner());
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton(buttons, icon));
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
