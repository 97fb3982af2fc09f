/*
 * Shows the system settings in a modal dialog of seven tabs and saves what is changed.
 * ShowOptions() checks the user's right and runs the dialog, whose constructor builds the tabs,
 * sets fallback values, connects the edit signals and then fills the boxes from the settings row
 * with load(). An edit enables the Apply button, and that enabled state is also what ok() reads to
 * decide whether there is anything to save. apply() checks the boxes first, then writes the row,
 * and after that updates what the program holds in Company and Startup. The loading_ flag keeps
 * the filling of the boxes from counting as an edit.
 */
#include "app/ui/frmOptions.h"

#include "app/database.h"
#include "core/helpers.h"
#include "core/kept.h"
#include "core/password.h"
#include "core/siteplace.h"
#include "core/ui/boxes.h"
#include "core/ui/wrapbutton.h"
#include "data/systemsettings.h"
#include "data/transaction.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "publish/flags.h"
#include "publish/page.h"
#include "publish/seed.h"
#include "users/lists.h"
#include "users/rights.h"
#include "users/ui/frmEditList.h"
#include "publish/changes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

namespace vrn_main {

namespace {
const char* const HelpTag = "<Help>10:95</Help>";

QString store(const char* section, const char* value, const QString& fallback = QString())
{
    // Reads from the program's own settings store, not from the database row, so what it returns
    // does not come from SystemSettingsRecord.
    return platform::GetSetting(platform::AppTitle(), QLatin1String(section), QLatin1String(value),
                                fallback);
}

// A limit of 0 leaves Qt's own maximum length in place. A positive limit cuts text set by code as
// well as typed text, and apply() hands the box's maxLength() to KeptText.
QLineEdit* box(QWidget* parent, const QString& name, int limit)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (limit > 0)
        e->setMaxLength(limit);
    return e;
}

// A box of a number setting. It takes any text, so that what is typed is
// what is checked against the setting's range when the dialog is applied
// (a typing guard would drop keys: "32766" would end as "32"), and a stored
// value shows whole. It is as wide as the settings' values, beside its caption.
QLineEdit* numberBox(QWidget* parent, const QString& name)
{
    // Limit 0, so a long entry reaches the range check in apply() complete instead of being cut to
    // a number that might pass.
    QLineEdit* e = box(parent, name, 0);
    e->setAlignment(Qt::AlignRight);
    SizeToShortNumbers(e);
    return e;
}

// The captions of the number settings, as their boxes are labelled.
const QString ColumnsCaption = QStringLiteral("Maximum Number of Columns:");
const QString RowsCaption = QStringLiteral("Maximun Number of Rows:");
// This caption and its neighbours are used twice, as the label in buildSystemTab() and as the name
// of the box that apply() passes to ReadWholeNumberBox, so one edit changes both.
const QString AuditFrequencyCaption = QStringLiteral("Default Audit Frequency (Months):");
const QString ActionCaption = QStringLiteral("Default Time to complete an Action (Days):");
const QString RevisionCaption = QStringLiteral("Initial revision number when created:");

// The list buttons of the "Custom Lists" tab and the list each opens.
struct ListButton {
    // Converted with QLatin1String, so the text must stay within Latin-1.
    const char* caption;
    // Handed to vrn_users::EditList when the button is clicked.
    int kind;
};
// The position in this table is the button's index: entry 4, Form Groups, becomes Command3[4] with
// the object name "Command3_4". The size 7 is repeated in the loop of buildListsTab(), so a new
// entry needs both changed, and room in Command3.
const ListButton listButtons[7] = {
    {"Action Types (Used to group actions e.g. Corrective / Preventative / Correction ...)",
     vrn_users::ActionTypes},
    {"Audit Issue Types (Used to group issues by seriousness etc.  e.g. Minor Nonconformance / "
     "Observation...)",
     vrn_users::AuditIssueTypes},
    {"Audit Status (Used to define different stages of Audit Completion and to assign graphic "
     "symbols to Audit Plan)",
     vrn_users::AuditStatuses},
    {"Flow Chart Item Types (Used to identify special elements e.g. Important or Automated "
     "Process...)",
     vrn_users::FlowChartItemTypes},
    {"Form Groups (Used to group your Forms and Linked Documents into Sections)", vrn_users::FormGroups},
    {"Key Success Factors (Used to group monitored items and to provide link up with overall "
     "Strategy)",
     vrn_users::KeySuccessFactors},
    {"Training Requirements (Used to define the different levels of Training Required e.g. Basic / "
     "Advanced...)",
     vrn_users::TrainingTypes},
};

// A new page of the tab box, after the others.
QWidget* addTab(QTabWidget* tabs, const char* title)
{
    // The order of the addTab calls fixes the page indexes, which apply() uses to bring a page to
    // the front.
    auto* page = new QWidget(tabs);
    tabs->addTab(page, QLatin1String(title));
    return page;
}
} // namespace

// The steps depend on their order: the widgets must exist before defaults are set, the signals
// must be connected before load(), and load() ends by switching Apply off again.
frmOptions::frmOptions(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));
    setWhatsThis(QLatin1String(HelpTag));
    setModal(true);
    if (Startup.DebugMode)
        WriteDebugLog(objectName(), QStringLiteral("Loaded"));

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // The call order is the tab order: Company is 0, General 1 and Publishing 2, the index apply()
    // selects when the style or folder is refused. The General tab must also be built before the
    // Publishing, Mail System and System tabs, because it creates the check boxes they place.
    buildCompanyTab();
    buildGeneralTab();
    buildPublishingTab();
    buildMailTab();
    buildSystemTab();
    buildHeadingsTab();
    buildListsTab();
    // Must come before mailSystemChosen() below, which reaches cmdApply through changed().
    buildButtons();

    // The state as created, which a row that cannot be read leaves in place.
    Text6->setText(QStringLiteral("9"));
    Text7->setText(QStringLiteral("30"));
    // Makes sure one mail system is selected even if the stored value is out of range, so that
    // apply() finds a checked button.
    Option1[3]->setChecked(true);
    Option2[1]->setChecked(true);
    Check[2]->setChecked(true);
    // Called by hand because the radio buttons are not connected yet, so checking Option1[3] above
    // did not set the frames. It also enables Apply, which load() undoes.
    mailSystemChosen(3);

    // Connected before load() so that checking the stored mail system there also enables the
    // matching frame. With a stored 2, Option1[2] turns on and mailSystemChosen(2) leaves Frame3
    // as the one enabled frame.
    trackChanges();
    load();
    // The size hint comes from the layout that buildButtons() installs, so this has to follow the
    // building of the dialog.
    setFixedSize(sizeHint());
}

// The company's name, address and numbers.
void frmOptions::buildCompanyTab()
{
    QWidget* company = addTab(SSTab1, "Company");
    auto* cf = new QFormLayout(company);
    Text1[4] = box(company, QStringLiteral("Text1_4"), 30);
    // A multi-line box has no maximum length; apply() cuts the address to 100 characters instead.
    // It is kept outside the Text1 array although its object name is Text1_1.
    Address = new QPlainTextEdit(company);
    Address->setObjectName(QStringLiteral("Text1_1"));
    Address->setFixedHeight(70);
    Text1[2] = box(company, QStringLiteral("Text1_2"), 30);
    Text1[3] = box(company, QStringLiteral("Text1_3"), 30);
    Text1[5] = box(company, QStringLiteral("Text1_5"), 50);
    Text1[6] = box(company, QStringLiteral("Text1_6"), 20);
    Text1[12] = box(company, QStringLiteral("Text1_12"), 6);
    cf->addRow(QStringLiteral("Contact:"), Text1[4]);
    cf->addRow(QStringLiteral("Address:"), Address);
    cf->addRow(QStringLiteral("Telephone Number:"), Text1[2]);
    cf->addRow(QStringLiteral("Fax Number:"), Text1[3]);
    cf->addRow(QStringLiteral("Email Address:"), Text1[5]);
    cf->addRow(QStringLiteral("ISO Registration No."), Text1[6]);
    cf->addRow(QStringLiteral("Tavrin Account:"), Text1[12]);
}

// The database connection and password, and the general switches.
void frmOptions::buildGeneralTab()
{
    QWidget* general = addTab(SSTab1, "General");
    auto* gf = new QFormLayout(general);
    Text1[7] = box(general, QStringLiteral("Text1_7"), 0);
    // For display: load() puts the connection's default database here and apply() does not read it
    // back.
    Text1[7]->setReadOnly(true);
    Text1[7]->setEnabled(false);
    Text1[8] = box(general, QStringLiteral("Text1_8"), 8);
    Text1[8]->setEchoMode(QLineEdit::Password);
    // The check boxes of this tab and of the later ones.
    for (int i = 1; i <= 8; ++i) {
        // Created with the dialog as parent and moved to a page when a layout there takes them in.
        // A check box left out of the layouts would stay a loose child at the dialog's top left
        // corner. Index 0 is not used.
        Check[i] = new QCheckBox(this);
        Check[i]->setObjectName(QStringLiteral("Check%1").arg(i));
    }
    Check[4]->setText(QStringLiteral("Disable 'Remember Password' option"));
    Check[1]->setText(QStringLiteral("Highlight and track changes to revisions"));
    gf->addRow(QStringLiteral("Database Connection:"), Text1[7]);
    gf->addRow(QStringLiteral("Database Password:"), Text1[8]);
    gf->addRow(Check[4]);
    gf->addRow(Check[1]);
}

// The style, the output folder, its address and what is published.
void frmOptions::buildPublishingTab()
{
    QWidget* publishing = addTab(SSTab1, "Publishing");
    auto* pf = new QFormLayout(publishing);
    Combo1 = new QComboBox(publishing);
    Combo1->setObjectName(QStringLiteral("Combo1_0"));
    // Editable, so a style name can be typed that is not in the list; apply() therefore checks the
    // text with StyleSchemeProblem before saving.
    Combo1->setEditable(true);
    Command2 = new QPushButton(QStringLiteral("Get More Styles..."), publishing);
    Command2->setObjectName(QStringLiteral("Command2"));
    auto* styleRow = new QHBoxLayout;
    styleRow->addWidget(Combo1, 1);
    styleRow->addWidget(Command2);
    Text1[10] = box(publishing, QStringLiteral("Text1_10"), 100);
    Command5 = new QPushButton(QStringLiteral("..."), publishing);
    Command5->setObjectName(QStringLiteral("Command5"));
    Command5->setToolTip(QStringLiteral("Click to change location of published files"));
    Command5->setFixedWidth(30);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(Text1[10], 1);
    folderRow->addWidget(Command5);
    Text1[11] = box(publishing, QStringLiteral("Text1_11"), 100);
    auto* publishOptions = new QGroupBox(QStringLiteral("Publish Options"), publishing);
    auto* po = new QVBoxLayout(publishOptions);
    Check[6]->setText(QStringLiteral("Use Custom front page (custom.html)"));
    Check[7]->setText(QStringLiteral("Include Drafts"));
    Check[8]->setText(QStringLiteral("Customise menu (Requires Tavrin Quillon)"));
    po->addWidget(Check[6]);
    po->addWidget(Check[7]);
    po->addWidget(Check[8]);
    pf->addRow(QStringLiteral("Style:"), styleRow);
    pf->addRow(QStringLiteral("Target Directory:"), folderRow);
    pf->addRow(QStringLiteral("URL / Location:"), Text1[11]);
    pf->addRow(publishOptions);
}

// The mail system, each with its own settings beneath it.
void frmOptions::buildMailTab()
{
    QWidget* mail = addTab(SSTab1, "Mail System");
    const char* systems[] = {"Microsoft Outlook", "MAPI (Messages will be plain text)", "SMTP",
                             "No Mail System"};
    // The index is the value stored in EmailSystem: 0 Outlook, 1 MAPI, 2 SMTP, 3 none. Reordering
    // the captions would change the meaning of rows already saved.
    for (int i = 0; i < 4; ++i) {
        Option1[i] = new QRadioButton(QLatin1String(systems[i]), mail);
        Option1[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
    }
    Frame1 = new QGroupBox(mail);
    Frame2 = new QGroupBox(mail);
    Frame3 = new QGroupBox(mail);
    Frame8 = new QGroupBox(mail);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame3->setObjectName(QStringLiteral("Frame3"));
    Frame8->setObjectName(QStringLiteral("Frame8"));
    auto* f1 = new QHBoxLayout(Frame1);
    f1->addWidget(new QLabel(QStringLiteral("Importance"), Frame1));
    const char* levels[] = {"Low", "Medium", "High"};
    for (int i = 0; i < 3; ++i) {
        // The index is the stored Importance, 0 to 2. Radio buttons exclude each other within one
        // parent, so these belong to Frame1 and the mail systems to the page; with a shared
        // parent, choosing a level would clear the mail system.
        Option2[i] = new QRadioButton(QLatin1String(levels[i]), Frame1);
        Option2[i]->setObjectName(QStringLiteral("Option2_%1").arg(i));
        f1->addWidget(Option2[i]);
    }
    auto* f2 = new QFormLayout(Frame2);
    Text2 = box(Frame2, QStringLiteral("Text2"), 50);
    Text3 = box(Frame2, QStringLiteral("Text3"), 50);
    Text3->setEchoMode(QLineEdit::Password);
    // There is no MAPI here, and a password kept in the shared row would be
    // readable by everyone: the box is shown for its place only.
    Text3->setEnabled(false);
    f2->addRow(QStringLiteral("UserName:"), Text2);
    f2->addRow(QStringLiteral("Password:"), Text3);
    auto* f3 = new QFormLayout(Frame3);
    Text4 = box(Frame3, QStringLiteral("Text4"), 100);
    Text5 = box(Frame3, QStringLiteral("Text5"), 100);
    f3->addRow(QStringLiteral("Mail Server:"), Text4);
    f3->addRow(QStringLiteral("Email Address:"), Text5);
    auto* f8 = new QVBoxLayout(Frame8);
    // Kept in the program's own settings under "Email Notify", unlike the other check boxes, which
    // are saved in the settings row.
    Check[5]->setText(QStringLiteral("Produce memo and log notifications"));
    auto* note = new QLabel(QStringLiteral(
        "With this option, you will have to ensure that changes to the Quality System are communicated "
        "throughout the organisation. A memo will be produced to aid this."), Frame8);
    note->setWordWrap(true);
    f8->addWidget(Check[5]);
    f8->addWidget(note);
    Check[2]->setText(QStringLiteral("Use HTML format for Message bodies where possible"));
    auto* ml = new QGridLayout(mail);
    // Each frame sits in the row below its radio button: systems 0 and 2 in rows 0 and 1, systems
    // 1 and 3 in rows 2 and 3. The HTML check box spans both columns underneath.
    ml->addWidget(Option1[0], 0, 0);
    ml->addWidget(Frame1, 1, 0);
    ml->addWidget(Option1[2], 0, 1);
    ml->addWidget(Frame3, 1, 1);
    ml->addWidget(Option1[1], 2, 0);
    ml->addWidget(Frame2, 3, 0);
    ml->addWidget(Option1[3], 2, 1);
    ml->addWidget(Frame8, 3, 1);
    ml->addWidget(Check[2], 4, 0, 1, 2);
}

// Flow-chart bounds, the printed message and the default values.
void frmOptions::buildSystemTab()
{
    QWidget* system = addTab(SSTab1, "System");
    auto* sl = new QVBoxLayout(system);
    auto* flow = new QGroupBox(QStringLiteral("Flow-charting"), system);
    auto* fl = new QFormLayout(flow);
    // The number boxes are children of a group box that is a child of the page. apply() climbs
    // exactly these two levels to find the page to show, so another container in between would
    // break that step.
    Text6 = numberBox(flow, QStringLiteral("Text6"));
    Text7 = numberBox(flow, QStringLiteral("Text7"));
    Check[3]->setText(QStringLiteral("Attempt Loops"));
    fl->addRow(ColumnsCaption, Text6);
    fl->addRow(RowsCaption, Text7);
    fl->addRow(Check[3]);
    auto* message = new QGroupBox(
        QStringLiteral("Message (Invisible on screen - visible when printed) for all output"), system);
    auto* msl = new QVBoxLayout(message);
    // Has no length limit of its own; apply() keeps the first 150 characters of an edited message.
    Text8 = new QPlainTextEdit(message);
    Text8->setObjectName(QStringLiteral("Text8"));
    Text8->setFixedHeight(50);
    msl->addWidget(Text8);
    auto* defaults = new QGroupBox(QStringLiteral("Default Values"), system);
    auto* dl = new QFormLayout(defaults);
    Text1[9] = numberBox(defaults, QStringLiteral("Text1_9"));
    Text1[13] = numberBox(defaults, QStringLiteral("Text1_13"));
    Text1[14] = numberBox(defaults, QStringLiteral("Text1_14"));
    dl->addRow(AuditFrequencyCaption, Text1[9]);
    dl->addRow(ActionCaption, Text1[13]);
    dl->addRow(RevisionCaption, Text1[14]);
    sl->addWidget(flow);
    sl->addWidget(message);
    sl->addWidget(defaults);
}

// The captions of the process fields.
void frmOptions::buildHeadingsTab()
{
    QWidget* headings = addTab(SSTab1, "Custom Headings");
    auto* hl = new QVBoxLayout(headings);
    auto* processFields = new QGroupBox(QStringLiteral("Custom Heading for Process Fields"), headings);
    auto* hf = new QFormLayout(processFields);
    // The order must match the headings arrays in load() and apply(), which pair captions and
    // record fields by index. Index 6, "Form Title:", goes with FormsRegister.
    const char* headingLabels[] = {"Title:", "Scope:", "Justification:", "Main Body:",
                                   "Label:", "Ownership:", "Form Title:"};
    for (int i = 0; i < 7; ++i) {
        Text9[i] = box(processFields, QStringLiteral("Text9_%1").arg(i), 100);
        hf->addRow(QLatin1String(headingLabels[i]), Text9[i]);
    }
    hl->addWidget(processFields);
    hl->addStretch();
}

// The buttons that open the lookup-list editors.
void frmOptions::buildListsTab()
{
    QWidget* lists = addTab(SSTab1, "Custom Lists");
    auto* ll = new QVBoxLayout(lists);
    for (int i = 0; i < 7; ++i) {
        Command3[i] = new WrappingButton(QLatin1String(listButtons[i].caption), lists);
        Command3[i]->setObjectName(QStringLiteral("Command3_%1").arg(i));
        const int kind = listButtons[i].kind;
        // The kind is captured by value, as the loop variable is gone when the button is clicked.
        // Opening a list does not call changed(), so list editing is separate from Apply and
        // Cancel.
        connect(Command3[i], &QPushButton::clicked, this, [this, kind] { vrn_users::EditList(kind, this); });
        ll->addWidget(Command3[i]);
    }
    ll->addStretch();
}

// Apply, Cancel and O.K. below the tabs.
void frmOptions::buildButtons()
{
    cmdApply = new QPushButton(QStringLiteral("&Apply"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdOK = new QPushButton(QStringLiteral("&O.K."), this);
    cmdApply->setObjectName(QStringLiteral("cmdApply"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a text box
    // could then press one of these three.
    for (QPushButton* b : {cmdApply, cmdCancel, cmdOK})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdApply);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1);
    layout->addLayout(buttons);
}

// Marks the dialog changed on every edit, and the pages an edit makes out
// of date; wires the buttons.
void frmOptions::trackChanges()
{
    const auto track = [this] { changed(); };
    // Slots 0 and 1 get no box from the build methods, hence the null test. textEdited reports
    // typing but not setText, so load() does not trigger it.
    for (QLineEdit* e : Text1)
        if (e)
            connect(e, &QLineEdit::textEdited, this, track);
    for (QLineEdit* e : {Text2, Text3, Text4, Text5, Text6, Text7})
        connect(e, &QLineEdit::textEdited, this, track);
    // A plain text edit has no signal for typing alone. textChanged also fires when load() sets
    // the text, and loading_ is what keeps that from enabling Apply.
    connect(Address, &QPlainTextEdit::textChanged, this, track);
    connect(Text8, &QPlainTextEdit::textChanged, this, track);
    // The flags are raised as soon as a heading is typed in, not when the settings are applied.
    for (QLineEdit* e : Text9)
        connect(e, &QLineEdit::textEdited, this, [this] {
            changed();
            publish::RepublishFlags.RepublishQualityMenu = true;
            publish::RepublishFlags.RepublishFormsRegister = true;
        });
    // clicked is sent for the user's clicks and not for setChecked, so filling the boxes in load()
    // stays silent.
    for (int i = 1; i <= 8; ++i)
        connect(Check[i], &QCheckBox::clicked, this, track);
    // A second connection on the same box: the loop above marks the dialog changed, this one marks
    // the front page for publishing.
    connect(Check[6], &QCheckBox::clicked, this,
            [] { publish::RepublishFlags.RepublishFlashScreen = true; });
    // toggled rather than clicked, because the frames must also follow when load() checks a
    // button. A change of system sends it twice, off for the old button and on for the new; the
    // off signal is ignored.
    for (int i = 0; i < 4; ++i)
        connect(Option1[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                mailSystemChosen(i);
        });
    for (QRadioButton* o : Option2)
        connect(o, &QRadioButton::clicked, this, track);
    // Fires for changes made by code too, so both load() and apply() have to switch Apply off
    // after they set the style.
    connect(Combo1, &QComboBox::currentTextChanged, this, track);
    // Early advice on leaving the box or pressing Enter; apply() repeats the check and is the one
    // that stops a save.
    connect(Text6, &QLineEdit::editingFinished, this, [this] { checkColumns(); });

    connect(Command5, &QPushButton::clicked, this, [this] { chooseOutputFolder(); });
    connect(Command2, &QPushButton::clicked, this, [] {
        // The site is looked up at the moment of the click, with the address here as the fallback.
        publish::ShowInBrowser(store("Settings", "StylesSite", QStringLiteral("https://www.vorn.example"))
                               + QStringLiteral("/vorn/themes/index.html"));
    });
    connect(cmdApply, &QPushButton::clicked, this, [this] { apply(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { ok(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

frmOptions::~frmOptions()
{
    if (Startup.DebugMode)
        WriteDebugLog(objectName(), QStringLiteral("UnLoaded"));
}

// Fills the boxes from the row with ID 1. When the row cannot be read, a message is shown and the
// constructor's values stay, but the end of the method still runs, so loading_ is cleared and
// Apply is off either way.
void frmOptions::load()
{
    loading_ = true;
    dba::SystemSettingsRecord s;
    s.ID = 1;
    if (!dba::GetSystemSettings(s)) {
        platform::Message(QStringLiteral("Could not locate system settings."));
    } else {
        shown_ = dba::KeepShown(dba::SystemSettingsTable(), s);
        ShowWhole(Text1[4], s.Contact);
        Address->setPlainText(s.Address);
        // Read back from the box instead of copied from the record, because the editor normalises
        // line ends: a stored "A\r\nB" comes back as "A\nB". Comparing with the record would make
        // an untouched address look edited.
        addressShown_ = Address->toPlainText();
        ShowWhole(Text1[2], s.TelephoneNumber);
        ShowWhole(Text1[3], s.FaxNumber);
        ShowWhole(Text1[5], s.EmailAddress);
        ShowWhole(Text1[6], s.ISORegistration);
        ShowWhole(Text1[12], s.TavrinAccount);
        // The connection pointer may be null; the box is then left empty.
        Text1[7]->setText(dba::DBAConnection ? dba::DBAConnection->DefaultDatabase() : QString());
        // Taken from Startup, not from the row, where apply() clears the password column.
        Text1[8]->setText(Startup.DatabasePassword);
        ShowWhole(Text1[10], s.OnLineFiles);
        ShowWhole(Text1[11], s.PublishURL);
        Check[4]->setChecked(s.DisableRememberPwd);
        Check[5]->setChecked(platform::SettingToBool(store("Settings", "Email Notify", QStringLiteral("False"))));
        // The first item added to an empty combo box becomes current, so the style is set after
        // the list is filled.
        Combo1->addItems(publish::StyleSchemes());
        Combo1->setCurrentText(Company.SysSettings.Scheme);
        Check[6]->setChecked(s.CustomPage);
        Check[7]->setChecked(Company.IncludeDraftItems);
        Check[1]->setChecked(s.UseRevisions);
        // The value is used as an array index, so it is bounded first. A stored 7 would reach past
        // Option1; here it leaves "No Mail System" checked from the constructor.
        if (s.EmailSystem >= 0 && s.EmailSystem <= 3)
            Option1[s.EmailSystem]->setChecked(true);
        // The same guard for the three levels; a value outside 0 to 2 leaves "Medium" checked.
        if (s.Importance >= 0 && s.Importance <= 2)
            Option2[s.Importance]->setChecked(true);
        Check[2]->setChecked(s.HTMLFormat);
        ShowWhole(Text4, s.SMTPServer);
        ShowWhole(Text5, s.SMTPEmail);
        ShowWhole(Text2, s.MAPIUserName);
        Text8->setPlainText(s.PrintedMessage);
        // Read back from the box for the same reason as addressShown_.
        messageShown_ = Text8->toPlainText();
        Text6->setText(QString::number(s.FCCols));
        Text7->setText(QString::number(s.FCRows));
        Check[3]->setChecked(s.AttemptLoop);
        Text1[9]->setText(QString::number(s.DefaultAuditFrequency));
        Text1[13]->setText(QString::number(s.DefaultActionCompletion));
        Text1[14]->setText(QString::number(s.DefaultRevision));
        // Must list the fields in the order of the captions in buildHeadingsTab() and of the
        // pointer array in apply().
        const QString headings[7] = {s.CustomTitle, s.CustomScope, s.CustomJustification, s.CustomMain,
                                     s.CustomLabel, s.CustomOwnership, s.FormsRegister};
        for (int i = 0; i < 7; ++i)
            ShowWhole(Text9[i], headings[i]);
        Check[8]->setChecked(s.CustomiseMenu);
    }
    loading_ = false;
    cmdApply->setEnabled(false);
}

// Enables Apply for a user's edit. There is no separate changed flag, so whatever alters a box
// without sending a connected signal has to call this itself.
void frmOptions::changed()
{
    if (!loading_)
        cmdApply->setEnabled(true);
}

// Enables the frame of the chosen system and disables the other three. Nothing is cleared: an SMTP
// server entered earlier stays in its box and is still saved by apply() after a switch to Outlook.
void frmOptions::mailSystemChosen(int index)
{
    changed();
    Frame1->setEnabled(index == 0);
    Frame2->setEnabled(index == 1);
    Frame3->setEnabled(index == 2);
    Frame8->setEnabled(index == 3);
    Check[5]->setEnabled(index == 3);
}

void frmOptions::checkColumns()
{
    // A text that is no number is told about when the settings are applied.
    double columns = 0;
    // 7 leaves a remainder of 1 and is reported, 8 leaves 0 and passes. A fraction such as 7.5
    // leaves 1.5 and is not reported here; whole numbers are enforced by apply().
    if (ReadNumber(Text6->text(), columns) && columns > 0 && std::fmod(columns, 2.0) == 1.0) {
        platform::Message(QStringLiteral("The number of flowchart columns should be an even number."));
        Text6->setFocus();
    }
}

void frmOptions::chooseOutputFolder()
{
    QString folder = SaveAs(QStringLiteral("Index.html"), QStringLiteral("V.O.R.N. Main Index|Index.html"),
                            QStringLiteral("Select directory to publish to..."));
    // Cancelled: the proposed name alone comes back, which names no folder.
    if (folder.compare(QStringLiteral("Index.html"), Qt::CaseInsensitive) == 0)
        return;
    // One separator style, so that the ending can be tested with a forward slash alone.
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Cuts the file name and its slash, 11 characters, to leave the folder: "C:\web\Index.html" is
    // "C:/web/Index.html" by now and becomes "C:/web".
    if (folder.endsWith(QStringLiteral("/index.html"), Qt::CaseInsensitive))
        folder.chop(int(qstrlen("/index.html")));
    // "/Index.html" loses all its characters above, so choosing the root folder changes nothing.
    if (folder.isEmpty())
        return;
    // Only the boxes change: the settings follow when the dialog is applied.
    Text1[10]->setText(folder);
    // The folder doubles as the published location when none is given; an address already entered
    // is kept.
    if (Text1[11]->text().isEmpty())
        Text1[11]->setText(folder);
    // Needed because setText does not send textEdited, the signal that marks typing in these
    // boxes.
    changed();
}

// Returns true when the settings are saved. Every check comes before the row is read for changing,
// and each refusal returns false with the dialog still open and, for a box at fault, the focus in
// it. ok() relies on the result to decide whether to close.
bool frmOptions::apply()
{
    // Every number setting within its range, whether typed or as loaded.
    struct NumberSetting {
        QLineEdit* box;
        // Refers to one of the caption constants above, which outlive the call.
        const QString& caption;
        dba::SettingRange range;
        // Filled by the loop below. The rest of the method reads it by position, from numbers[0]
        // for columns to numbers[4] for the revision, so the array's order matters.
        qint16 value = 0;
    };
    NumberSetting numbers[] = {{Text6, ColumnsCaption, dba::FlowChartColumnsRange},
                               {Text7, RowsCaption, dba::FlowChartRowsRange},
                               {Text1[9], AuditFrequencyCaption, dba::AuditFrequencyRange},
                               {Text1[13], ActionCaption, dba::ActionCompletionRange},
                               {Text1[14], RevisionCaption, dba::DefaultRevisionRange}};
    for (NumberSetting& n : numbers) {
        qint64 v = 0;
        if (!ReadWholeNumberBox(n.box->text(), n.caption, n.range.least, n.range.most, v)) {
            // From the box to its group box and on to the tab page, so that the refused box is
            // visible before it gets the focus.
            SSTab1->setCurrentWidget(n.box->parentWidget()->parentWidget());
            n.box->setFocus();
            n.box->selectAll();
            return false;
        }
        // The narrowing holds as long as each SettingRange lies within -32768 to 32767, since the
        // value has passed that range by now.
        n.value = qint16(v);
    }
    // Odd column counts break the flow-chart layout's pairing of lanes.
    const qint16 columns = numbers[0].value;
    // 9 % 2 is 1 and is refused, 8 % 2 is 0 and passes. Zero is left to the range check above.
    if (columns > 0 && columns % 2 != 0) {
        SSTab1->setCurrentWidget(Text6->parentWidget()->parentWidget());
        platform::Message(QStringLiteral("The number of flowchart columns should be an even number."));
        Text6->setFocus();
        return false;
    }
    // A blank style becomes "corporate" in the box itself, so the check below and the save further
    // down see the same text.
    if (Combo1->currentText().trimmed().isEmpty())
        Combo1->setCurrentText(QStringLiteral("corporate"));
    const QString problem = publish::StyleSchemeProblem(Combo1->currentText());
    if (!problem.isEmpty()) {
        SSTab1->setCurrentIndex(2);
        platform::Message(problem);
        Combo1->setFocus();
        return false;
    }
    // An empty result means the folder is accepted; otherwise the text is the message to show.
    if (const QString overlap = OutputFolderChoiceProblem(Text1[10]->text()); !overlap.isEmpty()) {
        SSTab1->setCurrentIndex(2);
        platform::Message(overlap);
        Text1[10]->setFocus();
        return false;
    }

    dba::SystemSettingsRecord s;
    s.ID = 1;
    // Deleted meanwhile: told as every editor tells it.
    if (!dba::GetToChange(dba::SystemSettingsTable(), s))
        return false;
    // Boxes left as loaded keep the stored values, whole.
    const dba::SystemSettingsRecord stored = s;
    // Called with the field's stored value, the box's text and its length limit, so that KeptText
    // can tell a value the box shows shortened from one that was edited.
    const auto kept = [](const QString& value, const QLineEdit* b) {
        return KeptText(value, b->text(), b->maxLength());
    };
    s.Contact = kept(s.Contact, Text1[4]);
    // Assigned only after an edit, so an untouched address keeps its stored line ends and any text
    // beyond 100 characters.
    if (Address->toPlainText() != addressShown_)
        s.Address = Address->toPlainText().left(100);
    s.TelephoneNumber = kept(s.TelephoneNumber, Text1[2]);
    s.FaxNumber = kept(s.FaxNumber, Text1[3]);
    s.EmailAddress = kept(s.EmailAddress, Text1[5]);
    s.ISORegistration = kept(s.ISORegistration, Text1[6]);
    s.TavrinAccount = kept(s.TavrinAccount, Text1[12]);
    // Secrets stay out of the shared row.
    s.DatabasePassword.clear();
    s.MAPIPassword.clear();
    // Noted before Company is replaced below; afterwards the old folder could no longer be
    // compared with the new one.
    const QString oldFolder = Company.SysSettings.OnLineFiles;
    s.OnLineFiles = kept(s.OnLineFiles, Text1[10]);
    s.PublishURL = kept(s.PublishURL, Text1[11]);
    s.DisableRememberPwd = Check[4]->isChecked();
    // A changed style is stored trimmed and in lower case: " Corporate " is saved as "corporate".
    // An unchanged one is left as the row has it.
    if (Combo1->currentText() != s.Scheme)
        s.Scheme = Combo1->currentText().trimmed().toLower();
    s.UseRevisions = Check[1]->isChecked();
    s.CustomPage = Check[6]->isChecked();
    // The index of the checked button is the stored number, the reverse of what load() does.
    for (int i = 0; i < 4; ++i)
        if (Option1[i]->isChecked()) {
            s.EmailSystem = qint16(i);
            break;
        }
    for (int i = 0; i < 3; ++i)
        if (Option2[i]->isChecked()) {
            s.Importance = qint16(i);
            break;
        }
    s.CustomiseMenu = Check[8]->isChecked();
    s.HTMLFormat = Check[2]->isChecked();
    s.MAPIUserName = kept(s.MAPIUserName, Text2);
    s.SMTPServer = kept(s.SMTPServer, Text4);
    s.SMTPEmail = kept(s.SMTPEmail, Text5);
    s.IncludeDraft = Check[7]->isChecked();
    if (Text8->toPlainText() != messageShown_)
        s.PrintedMessage = Text8->toPlainText().left(150);
    s.FCCols = columns;
    s.FCRows = numbers[1].value;
    s.AttemptLoop = Check[3]->isChecked();
    s.DefaultAuditFrequency = numbers[2].value;
    s.DefaultActionCompletion = numbers[3].value;
    s.DefaultRevision = numbers[4].value;
    // Pointers to the fields, so the loop can write each one; the order is that of the array in
    // load().
    QString* headings[7] = {&s.CustomTitle, &s.CustomScope, &s.CustomJustification, &s.CustomMain,
                            &s.CustomLabel, &s.CustomOwnership, &s.FormsRegister};
    for (int i = 0; i < 7; ++i)
        *headings[i] = kept(*headings[i], Text9[i]);
    s.ID = 1;
    // What the program holds in memory changes only with the stored row:
    // a save that fails leaves both as they were, and the dialog as typed.
    if (!dba::SaveInOneTransaction(QStringLiteral("Could not save system settings."),
                                   [&](platform::Connection&, const dba::Written& written) {
                                       // The update gets the row as read and the row as edited,
                                       // which is why the copy in stored is taken before the first
                                       // field is assigned.
                                       written(dba::UpdateChanged(dba::SystemSettingsTable(), stored, s));
                                   }))
        return false;
    // Columns another user changed meanwhile kept their values: the program
    // holds the row as it is now.
    if (dba::SystemSettingsRecord now; (now.ID = 1, dba::GetSystemSettings(now)))
        s = now;
    // s is now the row as read again after the save or, if that read fails, the record built from
    // the boxes. The copy held in memory goes through WithinRanges first.
    Company.SysSettings = dba::WithinRanges(s);
    Company.IncludeDraftItems = s.IncludeDraft;
    // Shows the style as stored, for example in lower case. This can send currentTextChanged and
    // so enable Apply again until the end of the method.
    Combo1->setCurrentText(s.Scheme);
    publish::HTML_Init();
    // The output path is checked only for a new, non-empty folder; a difference in letter case
    // alone does not count as new.
    if (s.OnLineFiles.compare(oldFolder, Qt::CaseInsensitive) != 0 && !s.OnLineFiles.isEmpty())
        publish::EnsurePublishPathOK();
    // Written as the words "True" and "False", which load() turns back with SettingToBool. It
    // follows the save, so a failed save leaves this setting alone too.
    platform::SaveSetting(platform::AppTitle(), QStringLiteral("Settings"), QStringLiteral("Email Notify"),
                          Check[5]->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
    // The database password goes to the keyring, and only when it changed.
    if (Text1[8]->text() != Startup.DatabasePassword) {
        Startup.DatabasePassword = Text1[8]->text();
        RememberPassword(QStringLiteral("Database"), QStringLiteral("PWD"), Startup.DatabasePassword);
    }
    // Announced after Company and Startup hold the new values, so that a listener reading them
    // finds the saved settings.
    publish::Changed(vrn_main::Change::SettingsSaved);
    // Must stay after the style box is set above, whose signal would otherwise leave Apply enabled
    // with nothing to save.
    cmdApply->setEnabled(false);
    return true;
}

// With Apply disabled there is nothing to save and the dialog just closes. When a check or the
// save fails, it stays open with the entries as typed.
void frmOptions::ok()
{
    if (cmdApply->isEnabled() && !apply())
        return;
    accept();
}

void ShowOptions(QWidget* owner)
{
    // Checked before the dialog is created, so without the right no settings are read or shown.
    if (!vrn_users::CheckRight(&vrn_users::AccessFlagsType::uOptions))
        return;
    frmOptions dialog(owner);
    // Blocks until the dialog closes. The result is not needed, because apply() has already saved
    // and announced any changes.
    dialog.exec();
}

} // namespace vrn_main
