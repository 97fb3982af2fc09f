/*
 * Leads the user through six stacked pages, from the first question over the backup, fix and
 * report choices to the scan itself, and runs that scan on the user-interface thread. The buttons
 * share one numbered array, and their clicks go to one handler that changes the page or starts the
 * work. The scan reports back through Bars, which also lets events run, so the window stays alive
 * but can be entered again in mid-scan. The scanning_ flag guards that time: it stops a second
 * start and refuses to close the window.
 */
#include "scan/ui/WizStatusCheck.h"

#include "core/helpers.h"
#include "core/state.h"
#include "core/ui/docwindow.h"
#include "meetings/pages.h"
#include "scan/run.h"
#include "users/rights.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vrn_scan {

// The two bars and the caption as the scan sees them.
class WizStatusCheck::Bars : public RuleProgress, public ScanView {
public:
    explicit Bars(WizStatusCheck& w) : w_(w) {}
    void SetValue(qint32 percent) override { w_.ProgressBar1->setValue(percent); }
    void SetToolTip(const QString& text) override { w_.ProgressBar1->setToolTip(text); }
    // Repaints the window during a long rule, but also delivers clicks and close requests while
    // RunStatusScan is still at work.
    void LetEventsRun() override { QApplication::processEvents(); }
    void SetCaption(const QString& text) override
    {
        w_.Label3->setText(text);
        // The next rule may hold the thread for a while, so the new caption is drawn first.
        QApplication::processEvents();
    }
    void SetOverall(qint32 percent) override { w_.ProgressBar2->setValue(percent); }

private:
    WizStatusCheck& w_;
};

namespace {

// The QPointer turns null when the window is destroyed, so no stale pointer is left. It is
// returned by reference because ShowStatusCheck stores the new window through it.
QPointer<WizStatusCheck>& loaded()
{
    static QPointer<WizStatusCheck> w;
    return w;
}

QLabel* text(const QString& t, QWidget* parent, int pointSize = 0)
{
    auto* l = new QLabel(t, parent);
    l->setWordWrap(true);
    // A size of 0 keeps the widget's own font. Sizes above 12 are headings and become bold: 14 and
    // 18 do, 11 does not.
    if (pointSize > 0) {
        QFont f = l->font();
        f.setPointSize(pointSize);
        f.setBold(pointSize > 12);
        l->setFont(f);
    }
    return l;
}

// One page: the heading, then its own texts and controls, then its buttons
// on the right of the bottom row.
QWidget* page(QStackedWidget* stack, const QString& name, QVBoxLayout*& body, QHBoxLayout*& buttons)
{
    // `body` and `buttons` are set to this page's layouts, so the caller must fill one page before
    // it asks for the next.
    auto* p = new QWidget(stack);
    p->setObjectName(name);
    // A plain child widget does not paint its background by itself; without this the white set
    // below would not show.
    p->setAutoFillBackground(true);
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, Qt::white);
    p->setPalette(pal);
    auto* all = new QVBoxLayout(p);
    all->addWidget(text(QStringLiteral("VORN Status Scan"), p, 18));
    body = new QVBoxLayout;
    body->setSpacing(12);
    all->addLayout(body);
    // Takes up the spare height, which keeps the button row at the bottom however short the page
    // is.
    all->addStretch(1);
    buttons = new QHBoxLayout;
    buttons->addStretch(1);
    all->addLayout(buttons);
    // The page's index is its place in the stack, and Command1_Click uses these numbers: the order
    // of the page() calls must not change on its own.
    stack->addWidget(p);
    return p;
}

// The body of a choice page: its step, the question, the check box and a note.
QCheckBox* choice(QWidget* p, QVBoxLayout* body, const QString& step, const QString& question,
                  const QString& name, const QString& caption, const QString& note)
{
    body->addWidget(text(step, p, 14));
    body->addWidget(text(question, p, 11));
    auto* box = new QCheckBox(caption, p);
    box->setObjectName(name);
    body->addWidget(box);
    body->addWidget(text(note, p));
    return box;
}

} // namespace

// Builds the window once, with all buttons first, since the pages only place them. Bars keeps a
// reference to this window and uses its widgets only when called, so it can be made before they
// exist.
WizStatusCheck::WizStatusCheck() : bars_(std::make_unique<Bars>(*this))
{
    setObjectName(QStringLiteral("WizStatusCheck"));
    setWindowTitle(QStringLiteral("VORN Status Check"));
    if (vrn_main::Startup.DebugMode)
        vrn_main::WriteDebugLog(objectName(), QStringLiteral("Loaded"));

    // A caption's position is its button's number, which Command1_Click switches on. Moving an
    // entry gives a button the wrong action.
    const char* captions[13] = {"&Yes",  "&No",         "&No",  "&Yes",         "&Next",   "&Back",         "&Back",
                                "&Next", "&Start Scan", "&Back", "View &Report", "&Finish", "View &Meeting"};
    for (int i = 0; i < 13; ++i) {
        Command1[std::size_t(i)] = new QPushButton(QString::fromLatin1(captions[i]), this);
        Command1[std::size_t(i)]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        Command1[std::size_t(i)]->setAutoDefault(false);
        // `i` is captured by value, so each button keeps its own number after the loop has ended.
        connect(Command1[std::size_t(i)], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }
    // The indexes go in from left to right, so {1, 0} puts "No" before "Yes". Adding a button to a
    // page's row also makes that page its parent.
    auto add = [this](QHBoxLayout* row, std::initializer_list<int> indexes) {
        for (int i : indexes)
            row->addWidget(Command1[std::size_t(i)]);
    };

    Picture1 = new QStackedWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    QVBoxLayout* body = nullptr;
    QHBoxLayout* buttons = nullptr;

    QWidget* p = page(Picture1, QStringLiteral("Picture1_0"), body, buttons);
    body->addWidget(text(QStringLiteral("The VORN Status Scan is a sort of Health Checker for your Database.  It "
                                        "automatically detects any redundant records and deletes them, or "
                                        "automatically schedules a meeting with outstanding issues for you to "
                                        "action!"),
                         p, 11));
    body->addWidget(text(QStringLiteral("Due to the fact that your entire database will be scrutinised, this process "
                                        "may take some time."),
                         p));
    body->addWidget(text(QStringLiteral("Do you want to run the scan now?"), p, 11));
    add(buttons, {1, 0});

    p = page(Picture1, QStringLiteral("Picture1_1"), body, buttons);
    body->addWidget(text(QStringLiteral("Step1:"), p, 14));
    body->addWidget(text(QStringLiteral("Because the Status scan will be deleteing some redundant records, it is "
                                        "recommended that you make a backup of your database"),
                         p, 11));
    body->addWidget(text(QStringLiteral("Have you backed up your database?"), p, 11));
    add(buttons, {2, 3});

    p = page(Picture1, QStringLiteral("Picture1_2"), body, buttons);
    chkFix = choice(p, body, QStringLiteral("Step2:"),
                    QStringLiteral("Do you want the scan to detect and repair any descrepencies it finds "
                                   "automatically? (Recommended)"),
                    QStringLiteral("chkFix"), QStringLiteral("Fix problems encountered"),
                    QStringLiteral("(By ignoring this option, the status report will outline the issues that it "
                                   "found, but no meeting will be scheduled, and no records will be fixed.)"));
    add(buttons, {5, 4});

    p = page(Picture1, QStringLiteral("Picture1_3"), body, buttons);
    ChkView = choice(p, body, QStringLiteral("Step3:"),
                     QStringLiteral("Do you want to view the HTML Status Report, on completion of the scan? "
                                    "(Recommended)"),
                     QStringLiteral("ChkView"), QStringLiteral("View HTML Report"),
                     QStringLiteral("(A button will appear on completion of the scan which will allow you to "
                                    "view the status report)"));
    ChkView->setToolTip(QStringLiteral("The 'System Health Checker' produces an HTML report with all problems it "
                                       "found, and what actions it took"));
    add(buttons, {6, 7});

    p = page(Picture1, QStringLiteral("Picture1_4"), body, buttons);
    body->addWidget(text(QStringLiteral("Step4:"), p, 14));
    body->addWidget(text(QStringLiteral("The System Scanner will now run after you confirm your choices as listed "
                                        "below:"),
                         p, 11));
    // Labels 1 and 2 stay empty until button 7 fills them with the choices made. Label 0 can have
    // fixed text, because this page is reached only after "Yes" to the backup question.
    for (int i = 0; i < 3; ++i) {
        Label8[std::size_t(i)] = text(QString(), p);
        Label8[std::size_t(i)]->setObjectName(QStringLiteral("Label8_%1").arg(i));
        body->addWidget(Label8[std::size_t(i)]);
    }
    Label8[0]->setText(QStringLiteral("Database backed up"));
    // Holds a warning in red, and only when the user has chosen neither to fix nor to view.
    Label1 = text(QString(), p);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0);"));
    body->addWidget(Label1);
    add(buttons, {9, 8});

    p = page(Picture1, QStringLiteral("Picture1_5"), body, buttons);
    Label3 = text(QString(), p, 11);
    Label3->setObjectName(QStringLiteral("Label3"));
    body->addWidget(Label3);
    ProgressBar1 = new QProgressBar(p);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar2 = new QProgressBar(p);
    ProgressBar2->setObjectName(QStringLiteral("ProgressBar2"));
    for (QProgressBar* bar : {ProgressBar1, ProgressBar2}) {
        // The overall values in ScanOrder are percentages, so they fit this range without
        // conversion.
        bar->setRange(0, 100);
        bar->setValue(0);
        body->addWidget(bar);
    }
    Label2 = text(QString(), p, 11);
    Label2->setObjectName(QStringLiteral("Label2"));
    body->addWidget(Label2);
    // Never shown: it keeps the scan meeting's [ID] as text from the end of the scan until button
    // 12 opens that meeting.
    MEETING_ID = new QLabel(p);
    MEETING_ID->setObjectName(QStringLiteral("MEETING_ID"));
    MEETING_ID->hide();
    add(buttons, {10, 12, 11});

    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 0);
    all->addWidget(Picture1);
    // Every page has the size of the first, as the window has.
    Picture1->setFixedSize(560, 400);

    chkFix->setChecked(true);
    ChkView->setChecked(true);
    // Repairs delete and move rows of every user: only a user manager may.
    if (!vrn_users::AccessFlags.uUserManagement) {
        // Disabling the box would not clear its tick, and StartStatusScan reads the tick, so it is
        // taken out as well.
        chkFix->setChecked(false);
        chkFix->setEnabled(false);
        chkFix->setToolTip(QStringLiteral("Fixing needs the User Management right"));
    }
    Picture1->setCurrentIndex(0);
}

WizStatusCheck::~WizStatusCheck()
{
    if (vrn_main::Startup.DebugMode)
        vrn_main::WriteDebugLog(objectName(), QStringLiteral("UnLoaded"));
}

void WizStatusCheck::closeEvent(QCloseEvent* event)
{
    // The scan runs inside this window's handler; it cannot go before it ends.
    if (scanning_)
        event->ignore();
    else
        QWidget::closeEvent(event);
}

// Buttons 0, 3, 4, 7 and 8 lead forward through pages 1 to 5, and 5, 6 and 9 lead back to pages 1,
// 2 and 3. Page 5 has no way back, so each window runs its scan once.
void WizStatusCheck::Command1_Click(int index)
{
    switch (index) {
    case 0: Picture1->setCurrentIndex(1); break;
    case 1:
    case 2:
    case 11: vrn_main::UnloadDocumentWindow(this); break;
    case 3: Picture1->setCurrentIndex(2); break;
    case 4: Picture1->setCurrentIndex(3); break;
    case 5: Picture1->setCurrentIndex(1); break;
    case 6: Picture1->setCurrentIndex(2); break;
    case 7:
        // The texts are set again on each passage, so a choice changed after going back is listed
        // correctly.
        Label8[1]->setText(chkFix->isChecked() ? QStringLiteral("Fix any problems encountered")
                                               : QStringLiteral("Do not fix problems"));
        Label8[2]->setText(ChkView->isChecked() ? QStringLiteral("View HTML report")
                                                : QStringLiteral("Do not show report"));
        if (!chkFix->isChecked() && !ChkView->isChecked())
            Label1->setText(QStringLiteral("It is recommended that you choose to view the final report AND/OR fix "
                                           "any problems it finds"));
        Picture1->setCurrentIndex(4);
        break;
    case 8:
        Picture1->setCurrentIndex(5);
        StartStatusScan();
        break;
    case 9:
        // The warning is only ever set when leaving page 3, never removed there. Without this it
        // would remain after the user ticked a box.
        Label1->clear();
        Picture1->setCurrentIndex(3);
        break;
    case 10: ShowStatusReport(); break;
    // The button is enabled only once a meeting's [ID] has been stored, so the text is a number by
    // then.
    case 12: vrn_meetings::ShowAgenda(MEETING_ID->text().toInt()); break;
    default: break;
    }
}

// Puts the buttons in their waiting state, runs the scan to its end and then shows the outcome.
// The call does not return before the scan is done; what moves meanwhile does so through the
// events that Bars lets run.
void WizStatusCheck::StartStatusScan()
{
    if (scanning_)
        return;
    Label2->clear();
    // "Finish" unloads the window, which must not happen while the scan is still using its bars
    // and labels.
    Command1[11]->setEnabled(false);
    const bool fix = chkFix->isChecked();
    // With fixing chosen the meeting button stays visible but grey, as a meeting may still come.
    // Without it none can be made, so the button goes away.
    if (fix)
        Command1[12]->setEnabled(false);
    else
        Command1[12]->hide();
    const bool view = ChkView->isChecked();
    if (view)
        Command1[10]->setEnabled(false);
    else
        Command1[10]->hide();
    ProgressBar1->show();
    ProgressBar2->show();
    Picture1->setCurrentIndex(5);
    // Draws the progress page before the scan takes over the thread.
    QApplication::processEvents();

    scanning_ = true;
    qint32 meetingId = 0;
    // One object serves both parameters, as the bar for the single rule and as the view of the
    // whole scan. It belongs to the window, which scanning_ keeps from closing until this call
    // returns.
    RunStatusScan(fix, meetingId, bars_.get(), bars_.get());
    scanning_ = false;

    Command1[10]->setEnabled(view);
    Label3->setText(QStringLiteral("Scan Complete!"));
    // An [ID] of 0 means that no meeting was needed. A scan that only reports leaves Label2 empty,
    // since the good news below would not be proven by it.
    if (fix && meetingId >= 1) {
        Label2->setText(QStringLiteral("Meeting ID scheduled: ") + QString::number(meetingId));
        MEETING_ID->setText(QString::number(meetingId));
        Command1[12]->setEnabled(true);
    } else {
        if (fix)
            Label2->setText(QStringLiteral("Your System is running at its optimium, no meeting was needed!"));
        Command1[12]->setEnabled(false);
    }
    Command1[11]->setEnabled(true);
    ProgressBar1->hide();
    ProgressBar2->hide();
    QApplication::processEvents();
}

// Gives nullptr when no such window is open, and does not make one.
WizStatusCheck* OpenStatusCheck() { return loaded(); }

void ShowStatusCheck()
{
    // An open window is reused with its page and choices as they are; only a new one is placed and
    // centred.
    if (!loaded()) {
        loaded() = new WizStatusCheck();
        vrn_main::PlaceDocumentWindow(loaded());
        // Centred in the main window's document area.
        if (QMdiArea* area = vrn_main::DocumentArea()) {
            QWidget* frame = vrn_main::DocumentFrame(loaded());
            // Half the spare room goes on each side: an area 1000 wide and a frame 560 wide give x
            // = 220. If the area is only 500 wide the result would be -30, and 0 is used so that
            // the top left corner stays in view.
            frame->move(std::max(0, (area->viewport()->width() - frame->width()) / 2),
                        std::max(0, (area->viewport()->height() - frame->height()) / 2));
        }
    }
    vrn_main::ShowDocumentWindow(loaded());
}

} // namespace vrn_scan
