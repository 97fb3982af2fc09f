/*
 * Leads the user through a stack of pages to an open database, newly made or already existing. The
 * radio buttons of the first page decide the path, and curTab_ holds the page in view. NextClick
 * switches the buttons off and calls next, which does the work of the page; showPage then changes
 * the page, and setUpPage gives Next and Previous the state that the new page allows. The work is
 * done as each page is left, so going back or leaving with Exit does not undo it. Finish stores
 * the start-up status and makes RunFirstRunWizard return true.
 */
#include "app/ui/wizStartup.h"

#include "app/database.h"
#include "app/firstrun.h"
#include "core/state.h"
#include "core/helpers.h"
#include "core/siteplace.h"
#include "app/startup.h"
#include "core/ui/placement.h"
#include "platform/prompter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <exception>

namespace vrn_main {

namespace {

QLabel* redStar(QWidget* parent)
{
    auto* l = new QLabel(QStringLiteral("*"), parent);
    l->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    return l;
}

// Text and background colour are set together, so the text stays readable under a dark colour
// scheme. The fixed width with word wrap makes a long text grow downwards and not widen the
// wizard.
QLabel* explanation(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    l->setMargin(8);
    l->setFrameShape(QFrame::StyledPanel);
    l->setStyleSheet(QStringLiteral("background-color: #fffbe6; color: black;"));
    l->setFixedWidth(TwipsToPixels(l, 2600));
    return l;
}

// Changes a copy of the label's own font, so the title keeps the usual family and size and differs
// only in weight.
QLabel* pageTitle(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// The line breaks of a multi-line box as the system stores them.
QString toStored(const QString& text)
{
    // All breaks are first brought to a bare line feed. Without that step a break already stored
    // as CR LF would come out as CR CR LF. Example: a, CR LF, b, LF, c becomes a, LF, b, LF, c and
    // then a, CR LF, b, CR LF, c.
    QString s = text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return s;
}

// The way back from toStored, for filling the address box. An address with CR LF breaks that is
// shown and saved unchanged comes out as it was.
QString toShown(const QString& text)
{
    QString s = text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

} // namespace

// The flags ask for a title bar without a close box; a window manager may show one all the same,
// which closeEvent deals with. The pages are built before the buttons, although the slots
// connected in buildPage use cmdNext. No box may therefore be given a text until the buttons
// exist, which is why the folders are filled in near the end.
wizStartup::wizStartup(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("wizStartup"));
    setWindowTitle(QStringLiteral("V.O.R.N. Startup Wizard"));
    setModal(true);

    // Header: "V.O.R.N. Startup" beside a large "Wizard", the step and the busy bar.
    auto* header = new QHBoxLayout;
    auto* startup = new QLabel(QStringLiteral("V.O.R.N. Startup"), this);
    startup->setFont(QFont(QStringLiteral("Verdana"), 12));
    startup->setStyleSheet(QStringLiteral("color: grey;"));
    auto* wizard = new QLabel(QStringLiteral("Wizard"), this);
    wizard->setFont(QFont(QStringLiteral("Verdana"), 24));
    header->addWidget(startup, 0, Qt::AlignBottom);
    header->addWidget(wizard, 0, Qt::AlignBottom);
    header->addStretch(1);
    auto* corner = new QVBoxLayout;
    Animation1 = new QProgressBar(this);
    Animation1->setObjectName(QStringLiteral("Animation1"));
    Animation1->setRange(0, 0); // a busy indicator
    Animation1->setTextVisible(false);
    Animation1->setFixedSize(TwipsToPixels(this, 2190), TwipsToPixels(this, 195));
    Animation1->setVisible(false);
    lblStep = new QLabel(this);
    lblStep->setObjectName(QStringLiteral("lblStep"));
    lblStep->setAlignment(Qt::AlignRight);
    corner->addWidget(Animation1, 0, Qt::AlignRight);
    corner->addStretch(1);
    corner->addWidget(lblStep, 0, Qt::AlignRight);
    header->addLayout(corner);

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    SSTab1 = new QStackedWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // The pages are added in the order of the enum, so a Page value is also its index in the
    // stack, and showPage relies on that. A new page needs a place in the enum and a case in
    // buildPage and setUpPage.
    for (int p = Choice; p <= Complete; ++p)
        SSTab1->addWidget(buildPage(p));

    Command1 = new QPushButton(QStringLiteral("E&xit"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    cmdPrevious = new QPushButton(QStringLiteral("&Previous"), this);
    cmdPrevious->setObjectName(QStringLiteral("cmdPrevious"));
    cmdNext = new QPushButton(QStringLiteral("&Next"), this);
    cmdNext->setObjectName(QStringLiteral("cmdNext"));
    cmdFinish = new QPushButton(QStringLiteral("&Finish"), this);
    cmdFinish->setObjectName(QStringLiteral("cmdFinish"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a text box
    // would then press one of them.
    for (QPushButton* b : {Command1, cmdPrevious, cmdNext, cmdFinish})
        b->setAutoDefault(false);
    cmdPrevious->setEnabled(false);
    cmdNext->setEnabled(false);
    cmdFinish->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addStretch(1);
    buttons->addWidget(cmdPrevious);
    buttons->addWidget(cmdNext);
    buttons->addWidget(cmdFinish);

    auto* foot = new QFrame(this);
    foot->setFrameShape(QFrame::HLine);
    foot->setFrameShadow(QFrame::Sunken);

    auto* all = new QVBoxLayout(this);
    all->addLayout(header);
    all->addWidget(rule);
    all->addWidget(SSTab1, 1);
    all->addWidget(foot);
    all->addLayout(buttons);

    connect(Command1, &QPushButton::clicked, this, &wizStartup::ExitClick);
    connect(cmdPrevious, &QPushButton::clicked, this, &wizStartup::PreviousClick);
    connect(cmdNext, &QPushButton::clicked, this, &wizStartup::NextClick);
    connect(cmdFinish, &QPushButton::clicked, this, &wizStartup::FinishClick);

    // The program's own folder is not the user's to write in. The database
    // and the site each get a folder of their own: everything in the site's
    // folder is served to all staff. An existing database is looked for from home.
    Dir1->setText(QDir::toNativeSeparators(ProposedDatabaseFolder()));
    Dir2->setText(QDir::toNativeSeparators(ProposedSiteFolder()));
    // Setting this text fires testDatabaseFolder, which uses cmdNext and lblPath_1, so both must
    // exist by now. Should it switch Next on, showPage below sets the button right for the first
    // page.
    Dir3->setText(QDir::toNativeSeparators(QDir::homePath()));

    // expandedTo takes the larger value in each direction, so the given size is a minimum: at 96
    // dots per inch, 7260 by 5250 twips are 484 by 350 pixels. The layout must be complete here,
    // since sizeHint is worked out from it.
    setFixedSize(sizeHint().expandedTo(QSize(TwipsToPixels(this, 7260), TwipsToPixels(this, 5250))));
    // curTab_ is still -1, so this counts as a change of page and the set-up of the first page
    // runs.
    showPage(Choice);
}

// Puts the controls of a page in a column on the left and, where the case sets a text, its
// explanation on the right; the closing page sets none and takes the whole width. Member pointers
// such as Dir1 get their value only in the case of their own page, so all pages must be built
// before a handler may run.
QWidget* wizStartup::buildPage(int page)
{
    auto* w = new QWidget(SSTab1);
    w->setObjectName(QStringLiteral("Page_%1").arg(page));
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    auto* left = new QVBoxLayout;
    row->addLayout(left, 1);

    // The number passed as which links the button to its box: 0 is Dir1, 1 is Dir2 and 2 is Dir3,
    // which is not the order of the pages. dir refers to the member pointer itself, so the new box
    // is stored in the member. The click handler outlives this call and so copies which, while the
    // chooser itself may work by reference.
    const auto folderChooser = [&](QLineEdit*& dir, const char* name, int which) {
        auto* line = new QHBoxLayout;
        dir = new QLineEdit(w);
        dir->setObjectName(QLatin1String(name));
        dir->setReadOnly(true);
        // Chosen with Browse only: the box looks as one that cannot be typed in.
        QPalette look = dir->palette();
        look.setColor(QPalette::Base, look.color(QPalette::Window));
        dir->setPalette(look);
        cmdBrowse[std::size_t(which)] = new QPushButton(QStringLiteral("&Browse..."), w);
        cmdBrowse[std::size_t(which)]->setObjectName(QStringLiteral("cmdBrowse_%1").arg(which));
        cmdBrowse[std::size_t(which)]->setAutoDefault(false);
        connect(cmdBrowse[std::size_t(which)], &QPushButton::clicked, this,
                [this, which] { browse(which); });
        line->addWidget(dir, 1);
        line->addWidget(cmdBrowse[std::size_t(which)]);
        left->addLayout(line);
    };
    QString text;
    switch (page) {
    case Choice: {
        // Nobody should make a new database believing the old one gone.
        lblReason = new QLabel(DatabaseProblemText(Startup.DatabaseProblem), w);
        lblReason->setObjectName(QStringLiteral("lblReason"));
        lblReason->setWordWrap(true);
        // Keeps characters such as < in the cause from being read as markup.
        lblReason->setTextFormat(Qt::PlainText);
        lblReason->setStyleSheet(QStringLiteral("color: darkred; font-weight: bold;"));
        lblReason->setVisible(!lblReason->text().isEmpty());
        left->addWidget(lblReason);
        opt[0] = new QRadioButton(QStringLiteral("Create new database (First time installation only)"), w);
        opt[0]->setObjectName(QStringLiteral("opt_0"));
        opt[1] = new QRadioButton(QStringLiteral("Connect to an existing database"), w);
        opt[1]->setObjectName(QStringLiteral("opt_1"));
        left->addStretch(1);
        for (QRadioButton* o : opt) {
            left->addWidget(o);
            // clicked comes from the user and not from setChecked, so code that sets a choice
            // would have to see to Next itself. When the page is shown again, setUpPage works out
            // the same state from the buttons.
            connect(o, &QRadioButton::clicked, this, [this] {
                if (curTab_ == Choice)
                    cmdNext->setEnabled(true);
            });
        }
        left->addStretch(1);
        text = QStringLiteral("Select one of the options to proceed.  The wizard will guide you through "
                              "the necessary stages to get you up and running. ");
        break;
    }
    case NewLocation:
        left->addWidget(pageTitle(QStringLiteral("New V.O.R.N. Database location"), w));
        folderChooser(Dir1, "Dir1", 0);
        left->addStretch(1);
        text = QStringLiteral("Select the drive and folder where you want to store your database.  If "
                              "you are planning to use more than one copy of V.O.R.N., you will "
                              "need to store your database on a network drive.");
        break;
    case ExistingLocation:
        left->addWidget(pageTitle(QStringLiteral("Existing V.O.R.N. Database Location"), w));
        folderChooser(Dir3, "Dir3", 2);
        lblPath_1 = new QLabel(QStringLiteral("Database file found"), w);
        lblPath_1->setObjectName(QStringLiteral("lblPath_1"));
        lblPath_1->setStyleSheet(QStringLiteral("color: darkred; font-weight: bold;"));
        lblPath_1->setVisible(false);
        left->addWidget(lblPath_1);
        left->addStretch(1);
        // The box is read-only, so its text changes through browse or from code, and each new
        // folder is tested at once.
        connect(Dir3, &QLineEdit::textChanged, this, &wizStartup::testDatabaseFolder);
        text = QStringLiteral("Select the drive and folder that contains your V.O.R.N. database.");
        break;
    case OutputFolder:
        left->addWidget(pageTitle(QStringLiteral("Published Quality System Location"), w));
        folderChooser(Dir2, "Dir2", 1);
        lblPath_3 = new QLabel(QStringLiteral("Please wait while VORN copies files to the publish location..."), w);
        lblPath_3->setObjectName(QStringLiteral("lblPath_3"));
        lblPath_3->setStyleSheet(QStringLiteral("color: darkred; font-weight: bold;"));
        lblPath_3->setAlignment(Qt::AlignCenter);
        lblPath_3->setWordWrap(true);
        lblPath_3->setVisible(false);
        left->addWidget(lblPath_3);
        left->addStretch(1);
        text = QStringLiteral("Select the location where you want to publish your Quality System.  This "
                              "should be a location on your network where all appropriate personnel "
                              "can view it.");
        break;
    case Company: {
        left->addWidget(pageTitle(QStringLiteral("Company Information"), w));
        auto* form = new QFormLayout;
        // edit refers to the member pointer, as in the folder chooser. Optional boxes are
        // connected to checkRequired too: it reads all six texts whichever of them changed, so it
        // needs no list of the required ones.
        const auto box = [&](QLineEdit*& edit, int index, const QString& label, bool required) {
            edit = new QLineEdit(w);
            edit->setObjectName(QStringLiteral("Text2_%1").arg(index));
            auto* line = new QHBoxLayout;
            line->addWidget(edit, 1);
            QLabel* star = redStar(w);
            // An optional box keeps the star's room, so the boxes line up.
            QSizePolicy keep = star->sizePolicy();
            keep.setRetainSizeWhenHidden(true);
            star->setSizePolicy(keep);
            star->setVisible(required);
            line->addWidget(star);
            form->addRow(label, line);
            connect(edit, &QLineEdit::textChanged, this, &wizStartup::checkRequired);
        };
        box(Text2_0, 0, QStringLiteral("Contact name:"), true);
        box(Text2_1, 1, QStringLiteral("Company name:"), true);
        Text2_2 = new QPlainTextEdit(w);
        Text2_2->setObjectName(QStringLiteral("Text2_2"));
        // Without this, Tab would put a tab character into the address and the keyboard could not
        // move on to the next box.
        Text2_2->setTabChangesFocus(true);
        // The height is taken from Text2_1, which therefore has to be made first.
        Text2_2->setFixedHeight(Text2_1->sizeHint().height() * 3);
        {
            auto* line = new QHBoxLayout;
            line->addWidget(Text2_2, 1);
            line->addWidget(redStar(w), 0, Qt::AlignTop);
            form->addRow(QStringLiteral("Company address:"), line);
        }
        connect(Text2_2, &QPlainTextEdit::textChanged, this, &wizStartup::checkRequired);
        box(Text2_3, 3, QStringLiteral("Email address:"), true);
        box(Text2_4, 4, QStringLiteral("Telephone no:"), false);
        box(Text2_5, 5, QStringLiteral("Fax no:"), false);
        left->addLayout(form);
        auto* legend = new QHBoxLayout;
        legend->addWidget(redStar(w));
        legend->addWidget(new QLabel(QStringLiteral("Required by V.O.R.N."), w));
        legend->addStretch(1);
        left->addLayout(legend);
        text = QStringLiteral("This information is used by V.O.R.N. when producing your published "
                              "Quality System.");
        break;
    }
    case Complete: {
        left->addWidget(pageTitle(QStringLiteral("Startup Wizard Complete!"), w));
        // The icon of the desktop theme is preferred; where the theme has none, the style's own is
        // used.
        const QPixmap tick =
            QIcon::fromTheme(QStringLiteral("dialog-apply"),
                             style()->standardIcon(QStyle::SP_DialogApplyButton))
                .pixmap(16, 16);
        for (const char* line : {"Database connection created", "Publish folder located",
                                 "Company information completed"}) {
            auto* l = new QHBoxLayout;
            auto* pic = new QLabel(w);
            pic->setPixmap(tick);
            l->addWidget(pic);
            l->addWidget(new QLabel(QLatin1String(line), w), 1);
            left->addLayout(l);
        }
        left->addStretch(1);
        break;
    }
    }
    if (!text.isEmpty())
        row->addWidget(explanation(text, w));
    return w;
}

// The one place where curTab_ changes. It is set before setUpPage runs because checkRequired,
// called from there, does nothing unless curTab_ is already Company.
void wizStartup::showPage(int page)
{
    SSTab1->setCurrentIndex(page);
    // The set-up runs only when the page changes: a Next that stays on its
    // page keeps the buttons as it left them.
    if (page == curTab_)
        return;
    curTab_ = page;
    setUpPage(page);
}

// NextClick and PreviousClick switch both buttons off beforehand, so a page whose case did not set
// cmdNext would keep it off. Finish is left alone here: next switches it on, and it stays on when
// the user steps back from the closing page.
void wizStartup::setUpPage(int page)
{
    switch (page) {
    // The closing page counts as the last step of either path.
    case NewLocation:
        lblStep->setText(QStringLiteral("Step 1 of 4"));
        break;
    case ExistingLocation:
        lblStep->setText(QStringLiteral("Step 1 of 2"));
        break;
    case OutputFolder:
        lblStep->setText(QStringLiteral("Step 2 of 4"));
        break;
    case Company:
        lblStep->setText(QStringLiteral("Step 3 of 4"));
        break;
    case Complete:
        lblStep->setText(opt[0]->isChecked() ? QStringLiteral("Step 4 of 4") : QStringLiteral("Step 2 of 2"));
        break;
    default:
        lblStep->clear();
        break;
    }

    cmdPrevious->setEnabled(page != Choice);
    switch (page) {
    case Choice:
        cmdNext->setEnabled(opt[0]->isChecked() || opt[1]->isChecked());
        break;
    case NewLocation:
    case OutputFolder:
        // The constructor has already proposed a folder for both pages, so Next may be used
        // without browsing.
        cmdNext->setEnabled(true);
        break;
    case ExistingLocation:
        // A database the chooser already stands on may be taken as it is.
        testDatabaseFolder();
        // An existing database brings its publish and company settings along.
        Startup.CompanySettingsOK = true;
        Startup.PublishOK = true;
        break;
    case Company: {
        // Written with its namespace because plain Company means the page of that name inside this
        // class. The boxes are filled from the settings on every entry to the page, so text that
        // was typed but not stored is replaced.
        const CompanyDetails d = CompanyDetailsOf(vrn_main::Company.SysSettings);
        Text2_0->setText(d.Contact);
        Text2_1->setText(d.CompanyName);
        Text2_2->setPlainText(toShown(d.Address));
        Text2_3->setText(d.EmailAddress);
        Text2_4->setText(d.TelephoneNumber);
        Text2_5->setText(d.FaxNumber);
        // A line edit reports textChanged only when its text really changes, so the state of Next
        // is not left to the signals of the lines above.
        checkRequired();
        break;
    }
    case Complete:
        cmdNext->setEnabled(false);
        break;
    }
}

// The index follows the order in which CompanyDetails is filled: contact, company name, address,
// email, telephone, fax. An index outside 0 to 4 gives the fax number. The address is returned in
// its stored form, so the check and the save see the same text.
QString wizStartup::companyText(int index) const
{
    switch (index) {
    case 0: return Text2_0->text();
    case 1: return Text2_1->text();
    case 2: return toStored(Text2_2->toPlainText());
    case 3: return Text2_3->text();
    case 4: return Text2_4->text();
    default: return Text2_5->text();
    }
}

void wizStartup::checkRequired()
{
    // Text that changes while another page is in view must not switch Next for that page.
    if (curTab_ != Company)
        return;
    const CompanyDetails d{companyText(0), companyText(1), companyText(2),
                           companyText(3), companyText(4), companyText(5)};
    // FinishClick asks the same function, so the button and the message there agree on what is
    // required.
    cmdNext->setEnabled(CompanyDetailsComplete(d));
}

void wizStartup::testDatabaseFolder()
{
    // The folder boxes show native separators and are turned back before use: on Windows C:\Data
    // in the box is passed on as C:/Data. The label and Next both follow the one result.
    const bool found = DatabaseFileFound(QDir::fromNativeSeparators(Dir3->text()));
    cmdNext->setEnabled(found);
    lblPath_1->setVisible(found);
}

void wizStartup::browse(int which)
{
    // The titles, the choice of box below and the numbers given in buildPage must keep the same
    // order. With 1, the title is that of the publish location and the box is Dir2.
    static const char* const titles[] = {"Select new database location...",
                                         "Select publish location...",
                                         "Select database folder..."};
    QLineEdit* dir = which == 0 ? Dir1 : (which == 1 ? Dir2 : Dir3);
    const QString chosen = platform::prompter().ExistingFolder(QLatin1String(titles[which]),
                                                               QDir::fromNativeSeparators(dir->text()));
    // An empty answer keeps the folder that was there. A new text in Dir3 also runs
    // testDatabaseFolder through its signal, so Next follows the choice at once.
    if (!chosen.isEmpty())
        dir->setText(QDir::toNativeSeparators(QDir::cleanPath(chosen)));
}

// The buttons go off before the work starts, because next lets waiting events through and a second
// click could otherwise start it again. Each branch of next must therefore either change the page,
// which sets the buttons anew, or decide itself what is switched on again.
void wizStartup::NextClick()
{
    Animation1->setVisible(true);
    cmdNext->setEnabled(false);
    cmdPrevious->setEnabled(false);
    try {
        next();
    } catch (const std::exception& e) {
        // Previous and Next stay off; Exit remains.
        ShowErrorBox(QStringLiteral("cmdNext_Click"), QStringLiteral("Form wizStartup"), 5,
                     QString::fromUtf8(e.what()));
        return;
    }
    Animation1->setVisible(false);
}

// Needed because NextClick has switched both off, and showPage skips the set-up for a page that is
// already in view.
void wizStartup::keepPage()
{
    cmdNext->setEnabled(true);
    cmdPrevious->setEnabled(true);
}

void wizStartup::next()
{
    switch (curTab_) {
    case Choice:
        // Next works on this page only when a choice is made, so if the first button is not
        // checked, the second one is.
        showPage(opt[0]->isChecked() ? NewLocation : ExistingLocation);
        break;
    case NewLocation:
        // The proposed folder is made when it is taken.
        QDir().mkpath(QDir::fromNativeSeparators(Dir1->text()));
        switch (CreateDatabaseIn(QDir::fromNativeSeparators(Dir1->text()))) {
        case DatabaseStep::Opened:
            showPage(OutputFolder);
            break;
        case DatabaseStep::NotMade:
        case DatabaseStep::NotOpened:
            // Another folder may be chosen, or the same one tried again.
            cmdNext->setEnabled(true);
            break;
        // Unlike the two results above, Next is not switched on again here, and Previous stays off
        // as well.
        case DatabaseStep::NoDataSource:
            break;
        }
        break;
    case ExistingLocation:
        // After a failure Next comes back through the signal of Dir3: another folder changes its
        // text, and testDatabaseFolder switches Next on if a database file is found there.
        if (ConnectDatabaseIn(QDir::fromNativeSeparators(Dir3->text())) == DatabaseStep::Opened) {
            // The database is the user's already: told, not refused.
            if (const QString overlap = OutputFolderOverlap(); !overlap.isEmpty())
                platform::prompter().MsgBox(overlap, platform::Buttons::OK, platform::Icon::Exclamation,
                                            QString());
            // setUpPage does not handle Finish, so it is switched on here, and again after the
            // company details on the other path.
            cmdFinish->setEnabled(true);
            showPage(Complete);
        }
        // Otherwise another folder must be chosen before Next works again.
        break;
    case OutputFolder:
        lblPath_3->setVisible(true);
        // Storing the folder keeps the event loop waiting, so the label would not be painted until
        // the work was over. This call lets it appear first.
        QApplication::processEvents();
        {
            // mkpath also makes missing parent folders and succeeds when the folder is already
            // there, so the step can be repeated after a failure.
            QDir().mkpath(QDir::fromNativeSeparators(Dir2->text()));
            const bool stored = SetPublishFolder(QDir::fromNativeSeparators(Dir2->text()));
            lblPath_3->setVisible(false);
            // A folder that could not be stored keeps the page, to be tried again.
            if (stored)
                showPage(Company);
            else
                keepPage();
        }
        break;
    case Company:
        if (!SaveCompanyDetails({companyText(0), companyText(1), companyText(2), companyText(3),
                                 companyText(4), companyText(5)})) {
            keepPage();
            break;
        }
        cmdFinish->setEnabled(true);
        showPage(Complete);
        break;
    default:
        break;
    }
}

// Each case leads to a different page, so setUpPage runs and gives the buttons their state again.
// Next on the page gone back to does that page's work once more.
void wizStartup::PreviousClick()
{
    cmdNext->setEnabled(false);
    cmdPrevious->setEnabled(false);
    switch (curTab_) {
    case NewLocation:
    case ExistingLocation:
        showPage(Choice);
        break;
    case OutputFolder:
        showPage(NewLocation);
        break;
    case Company:
        showPage(OutputFolder);
        break;
    case Complete:
        // Two pages lead to the closing page, and the choice made at the start tells which one it
        // was.
        showPage(opt[0]->isChecked() ? Company : ExistingLocation);
        break;
    default:
        break;
    }
}

void wizStartup::FinishClick()
{
    // Finish can be pressed on this page when the user has come back from the closing page,
    // perhaps with texts changed since they were last stored. If the details are incomplete or the
    // save fails, the wizard stays open.
    if (curTab_ == Company) {
        // What was typed on this page is stored, as Next would store it.
        const CompanyDetails d{companyText(0), companyText(1), companyText(2),
                               companyText(3), companyText(4), companyText(5)};
        if (!CompanyDetailsComplete(d)) {
            platform::prompter().MsgBox(
                QStringLiteral("Please enter the company details marked with a red * before you "
                               "finish the wizard."),
                platform::Buttons::OK, platform::Icon::Exclamation, QString());
            return;
        }
        if (!SaveCompanyDetails(d))
            return;
    }
    // The status is stored before accept ends the dialog, so it is in place when RunFirstRunWizard
    // returns true.
    SaveStartupStatusToRegistry();
    // Tells closeEvent that the result is settled, so a close event that follows does not turn
    // Accepted into Rejected.
    ending_ = true;
    accept();
}

// done is called directly because reject is overridden to do nothing, and through it the wizard
// would stay open.
void wizStartup::ExitClick()
{
    ending_ = true;
    done(QDialog::Rejected);
}

// Esc does not leave the wizard: only Exit and Finish do.
void wizStartup::reject() {}

// The close event of QDialog is not called: it would go through reject, which does nothing here,
// and then refuse to close.
void wizStartup::closeEvent(QCloseEvent* event)
{
    // The window manager's close box, where there is one, is Exit.
    if (!ending_) {
        // Set before done, which may close the window and so come back to this method; the second
        // time, the event is only accepted.
        ending_ = true;
        done(QDialog::Rejected);
    }
    event->accept();
}

// The wizard has no parent and lives on the stack. exec holds the caller until accept or done is
// called, and the pages are freed on return.
bool RunFirstRunWizard()
{
    wizStartup w;
    return w.exec() == QDialog::Accepted;
}

} // namespace vrn_main
