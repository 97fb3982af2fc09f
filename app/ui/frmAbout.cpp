/*
 * Builds the modal window that shows the program's version and a fixed table of part versions. The
 * constructor lays out the controls first and only then fills them, inside a try block, so a
 * failure while filling still leaves a usable window. AboutRows supplies the table as ready-padded
 * text, and ShowAbout owns the window for as long as it is open. In debug mode the loading and
 * unloading are both logged.
 */
#include "app/ui/frmAbout.h"

#include "core/helpers.h"
#include "app/startup.h"
#include "core/ui/placement.h"
#include "data/dba.h"
#include "platform/prompter.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace vrn_main {

// The two dba values are read from the data layer; the other versions are literals and change only
// by an edit here.
QStringList AboutRows()
{
    // The padding does not cut: the longest label here has 29 characters and keeps one space,
    // while one over 30 would push its version out of the column.
    const auto row = [](const char* label, const QString& version) {
        return QString::fromLatin1(label).leftJustified(30) + version;
    };
    return {
        row("Tavrin Database tool:", dba::DBAToolVersion),
        row("DBA code date:", dba::DBACodeDate.toString(QStringLiteral("dd/MM/yy"))),
        row("Tavrin AuditLine Control:", QStringLiteral(" 4.0")),
        row("Tavrin AuditHeader Control:", QStringLiteral(" 5.0")),
        row("Tavrin Text Revision Control:", QStringLiteral("13.3")),
        row("Revision Module Version:", QStringLiteral("16.1.1 (22)")),
        row("Revision Module Date:", QStringLiteral("14/10/02")),
    };
}

// CustomizeWindowHint switches off the default decorations, so the title and the close button have
// to be asked for by name.
frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About V.O.R.N."));
    // A twip is 1/1440 of an inch, so this is about 5.7 by 4.1 inches.
    setFixedSize(TwipsToPixels(this, 8250), TwipsToPixels(this, 5955));
    // The selector matches the object name set above, which keeps the gradient off the child
    // widgets; the two names must change together.
    setStyleSheet(QStringLiteral(
        "#frmAbout { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #dfe8f5, "
        "stop:1 #ffffff); }"));

    auto* heading = new QLabel(QStringLiteral("V.O.R.N. Professional"), this);
    QFont big = heading->font();
    big.setPointSize(18);
    big.setBold(true);
    heading->setFont(big);
    heading->setStyleSheet(QStringLiteral("color: #1d3f72;"));

    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    // The rows are padded with spaces, so the versions line up only in a font of fixed width.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(9.75);
    List1->setFont(fixed);

    auto* warning = new QLabel(
        QStringLiteral("This program is protected by copyright law. Copying or distributing it, "
                       "in whole or in part, without the owner's permission is not allowed."),
        this);
    warning->setWordWrap(true);

    cmdSysInfo = new QPushButton(QStringLiteral("System &Info..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    // Otherwise this button would become the default while it has the focus, and Enter would press
    // it instead of O.K.
    cmdSysInfo->setAutoDefault(false);
    cmdOK = new QPushButton(QStringLiteral("&O.K."), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);

    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);
    auto* foot = new QHBoxLayout;
    foot->addWidget(warning, 1);
    foot->addLayout(buttons);
    auto* all = new QVBoxLayout(this);
    all->addWidget(heading);
    all->addWidget(lblVersion);
    all->addWidget(List1, 1);
    all->addLayout(foot);

    // Esc (the cancel button) and O.K. both close the window.
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);

    try {
        if (Startup.DebugMode)
            WriteDebugLog(objectName(), QStringLiteral("Loaded"));
        UpdateStatus(QStringLiteral("About VORN..."), 0, 0, true);
        lblVersion->setText(QStringLiteral("Version ") + ProgramVersion());
        List1->addItems(AboutRows());
        // Lets waiting events, repaints among them, run before the status text is replaced.
        QApplication::processEvents();
        UpdateStatus(QStringLiteral("Ready"));
    } catch (const std::exception& e) {
        // The window opens with what was filled so far.
        platform::prompter().MsgBox(QStringLiteral("An error occurred while loading about window\r\n\r\n")
                                        + QString::fromUtf8(e.what()) + QStringLiteral("  5"),
                                    platform::Buttons::OK, platform::Icon::None, QString());
    }
}

frmAbout::~frmAbout()
{
    if (Startup.DebugMode)
        WriteDebugLog(objectName(), QStringLiteral("UnLoaded"));
}

void frmAbout::StartSysInfo()
{
    // Linux has no system-information tool of the kind the button starts.
    platform::prompter().MsgBox(QStringLiteral("System Information Is Unavailable At This Time"),
                                platform::Buttons::OK, platform::Icon::None, QString());
}

// The window lives on the stack and exec returns only once it is closed, so it must not be given
// WA_DeleteOnClose.
void ShowAbout(QWidget* parent)
{
    frmAbout w(parent);
    w.exec();
}

} // namespace vrn_main
