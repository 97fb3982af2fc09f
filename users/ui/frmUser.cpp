/*
 * Edits users: their details, rights and escalation, with commands to create, open and delete
 * them. EditUser loads a record into frmUser and gives the window a save function; O.K. checks the
 * entries, calls that function and closes only if it succeeds. Rights live as texts in the grid
 * while the window is open: editRights changes them through the small FrmAccess box, and the save
 * turns them back into record members. The menu commands test the user-management right first, and
 * the installed picker supplies the user to work on.
 */
#include "users/ui/frmUser.h"

#include "core/helpers.h"
#include "core/kept.h"
#include "core/password.h"
#include "core/ui/boxes.h"
#include "core/ui/placement.h"
#include "data/user.h"
#include "platform/prompter.h"
#include "users/rights.h"
#include "users/ui/lists.h"
#include "users/usermanagement.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <stdexcept>

namespace vrn_users {

namespace {
// These texts are the state of the rights grid, not just its display: editRights and the save in
// EditUser compare cells with them. A cell filled with another spelling would be stored as a right
// not held.
const QString True = QStringLiteral("True");
const QString False = QStringLiteral("False");
const QString NotApplicable = QStringLiteral("N/A");

// Empty until SetUserPicker has been called, so callers test it before use; calling an empty
// std::function throws.
UserPicker& picker()
{
    static UserPicker p;
    return p;
}

// The name goes through SQLQuote because it stands between quotes in the condition; an apostrophe
// in a name could otherwise end the text early.
QString criteriaFor(const QString& name) { return QStringLiteral("Name ='") + dba::SQLQuote(name) + QLatin1Char('\''); }

void information(const QString& text)
{
    platform::prompter().MsgBox(text, platform::Buttons::OK, platform::Icon::Information);
}

// The escalation time, in days, as [EscalationTime] holds it.
constexpr qint64 MostEscalationDays = 32767;

// The signed-in user's [ID], 0 when nobody is signed in.
qint32 signedInUserId()
{
    if (vrn_main::Session.CurrentUserName.isEmpty())
        return 0;
    dba::UserRecord me;
    return dba::GetUser(me, criteriaFor(vrn_main::Session.CurrentUserName)) ? me.ID : 0;
}
} // namespace

frmUser::frmUser(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmUser"));
    setWindowTitle(QStringLiteral("User Management"));
    setWhatsThis(QStringLiteral("<Help>10:26</Help>"));
    setModal(true);
    if (vrn_main::Startup.DebugMode)
        vrn_main::WriteDebugLog(objectName(), QStringLiteral("Loaded"));

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));

    auto* userTab = new QWidget(SSTab1);
    auto* uf = new QFormLayout(userTab);
    const char* labels[] = {"User Name:", "Password:", "Full Name:", "Title:", "EMail Address:"};
    // Runs in step with labels: the index is the number of the box, which ok() and EditUser use
    // directly. Boxes 0 and 1, name and password, take 10 characters, the others 50.
    const int limits[] = {10, 10, 50, 50, 50};
    for (int i = 0; i < 5; ++i) {
        Text1[i] = new QLineEdit(userTab);
        Text1[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        Text1[i]->setMaxLength(limits[i]);
        uf->addRow(QLatin1String(labels[i]), Text1[i]);
    }
    Text1[1]->setEchoMode(QLineEdit::Password);
    Check1 = new QCheckBox(QStringLiteral("Auditor"), userTab);
    Check2 = new QCheckBox(QStringLiteral("Change Pwd"), userTab);
    Check3 = new QCheckBox(QStringLiteral("Default to Approve All"), userTab);
    Check4 = new QCheckBox(QStringLiteral("Complete any action"), userTab);
    auto* checks = new QGridLayout;
    checks->addWidget(Check1, 0, 0);
    checks->addWidget(Check2, 0, 1);
    checks->addWidget(Check3, 1, 0);
    checks->addWidget(Check4, 1, 1);
    uf->addRow(checks);
    SSTab1->addTab(userTab, QStringLiteral("User"));

    auto* accessTab = new QWidget(SSTab1);
    auto* al = new QVBoxLayout(accessTab);
    ListView1 = new QTreeWidget(accessTab);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels({QStringLiteral("Function"), QStringLiteral("Use"), QStringLiteral("Add"),
                                QStringLiteral("Edit"), QStringLiteral("Delete")});
    ListView1->header()->resizeSection(0, 190);
    for (int c = 1; c < 5; ++c)
        ListView1->header()->resizeSection(c, 55);
    al->addWidget(ListView1);
    SSTab1->addTab(accessTab, QStringLiteral("Access"));

    auto* escalationTab = new QWidget(SSTab1);
    auto* el = new QVBoxLayout(escalationTab);
    auto* explanation = new QLabel(
        QStringLiteral("If this user is actioned by VORN to complete an action, and has not done so by a "
                       "specified period of time, then the user selected from the list below, will be "
                       "advised of this fact."),
        escalationTab);
    explanation->setWordWrap(true);
    Check5 = new QCheckBox(QStringLiteral("Escalate"), escalationTab);
    auto* frame2 = new QGroupBox(escalationTab);
    frame2->setObjectName(QStringLiteral("Frame2"));
    auto* fl = new QGridLayout(frame2);
    Label3 = new QLabel(QStringLiteral("Person to be informed:"), frame2);
    Combo1 = new QComboBox(frame2);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    // Editable, so that EditUser can show the stored person even if that name is not among the
    // entries of the list.
    Combo1->setEditable(true);
    Label4 = new QLabel(QStringLiteral("Time:"), frame2);
    Text2 = new QLineEdit(frame2);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setAlignment(Qt::AlignRight);
    vrn_main::SizeToShortNumbers(Text2);
    Label5 = new QLabel(QStringLiteral("(Days)"), frame2);
    fl->addWidget(Label3, 0, 0);
    fl->addWidget(Combo1, 0, 1, 1, 2);
    fl->addWidget(Label4, 1, 0);
    fl->addWidget(Text2, 1, 1);
    fl->addWidget(Label5, 1, 2);
    el->addWidget(explanation);
    el->addWidget(Check5);
    el->addWidget(frame2);
    el->addStretch();
    SSTab1->addTab(escalationTab, QStringLiteral("Escalation"));

    Command1[0] = new QPushButton(QStringLiteral("&O.K."), this);
    Command1[1] = new QPushButton(QStringLiteral("&Cancel"), this);
    Command1[0]->setObjectName(QStringLiteral("Command1_0"));
    Command1[1]->setObjectName(QStringLiteral("Command1_1"));
    Command1[0]->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1[1]);
    buttons->addWidget(Command1[0]);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1);
    layout->addLayout(buttons);
    resize(470, 420);
    setFixedSize(size());

    connect(Command1[0], &QPushButton::clicked, this, [this] { ok(); });
    // Cancel goes round ok(), so nothing is checked and save is not called.
    connect(Command1[1], &QPushButton::clicked, this, [this] {
        Action = QStringLiteral("0");
        hide();
    });
    // The clicked signal comes from the user's clicks, not from setChecked. Code that sets the box
    // itself has to call setEscalation too, as EditUser does.
    connect(Check5, &QCheckBox::clicked, this, [this](bool on) { setEscalation(on); });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { editRights(); });
    vrn_main::LoadColumnWidths(ListView1);
}

frmUser::~frmUser()
{
    // The widths are read while the list still exists; as a child widget it is destroyed later, by
    // the base class.
    vrn_main::SaveColumnWidths(ListView1);
    if (vrn_main::Startup.DebugMode)
        vrn_main::WriteDebugLog(objectName(), QStringLiteral("UnLoaded"));
}

void frmUser::keyPressEvent(QKeyEvent* event)
{
    // O.K. is the window's cancel button too: Esc saves.
    if (event->key() == Qt::Key_Escape) {
        ok();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmUser::setEscalation(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{Label3, Combo1, Text2, Label4, Label5})
        w->setEnabled(on);
    // Switching off also empties both boxes. The save reads the boxes and not Check5, so this is
    // what makes an unticked box store no person and a time of 0.
    if (!on) {
        Combo1->setEditText(QString());
        Text2->clear();
    }
}

QString frmUser::typedName() const
{
    // Both the checks in ok() and the save take the name from here, so the name that was checked
    // is the name that is stored.
    return vrn_main::KeptText(storedName, Text1[0]->text(), Text1[0]->maxLength());
}

// Runs the checks in order and stops at the first that fails, leaving the window open with what
// was typed. The save comes only after all of them.
void frmUser::ok()
{
    const QString name = typedName();
    if (name.isEmpty()) {
        information(QStringLiteral("Please enter a name!"));
        return;
    }
    // A login name names one user only.
    if (LoginNameTaken(name, userId)) {
        information(UserExistsMessage(name));
        return;
    }
    // A login another user has too, letter case aside, names that user's
    // rows as well: a rename would take them along.
    if (userId > 0 && name != storedName) {
        // The lookup can throw, and an exception must not leave a function that Qt calls for a
        // button or key, so it is shown here and the window stays open.
        try {
            if (const QString twin = CaseTwinOf(storedName, userId); !twin.isEmpty()) {
                information(CaseTwinText(storedName, twin));
                return;
            }
        } catch (const platform::DbError& e) {
            dba::ShowDbError(e.description());
            return;
        }
    }
    // Person and time go together: one without the other is refused. If both are empty the checks
    // let them pass, and the save stores no escalation although the box is ticked.
    if (Check5->isChecked()) {
        const QString person = Combo1->currentText();
        const QString time = Text2->text();
        if (person.isEmpty() && !time.isEmpty()) {
            information(QStringLiteral("Enter a name for escalation"));
            return;
        }
        if (!person.isEmpty() && time.isEmpty()) {
            information(QStringLiteral("Enter a time period for escalation"));
            return;
        }
        if (!person.isEmpty()) {
            double days = 0;
            // The three tests give each mistake its own message. "abc" stops here as no number,
            // "0" at the test for less than 1, and "2.5" or "40000" only at the whole-number test,
            // which also holds the upper limit.
            if (!vrn_main::ReadNumber(time, days)) {
                information(QStringLiteral("Enter a valid number in the 'Time Period' box"));
                return;
            }
            if (days < 1) {
                information(QStringLiteral("You cannot have ") + time + QStringLiteral(" as a time period"));
                return;
            }
            // Whole days: a fraction is refused, not rounded to a time nobody typed.
            qint64 whole = 0;
            if (vrn_main::ReadWholeNumber(time, 1, MostEscalationDays, whole) != vrn_main::WholeNumberRead::Read) {
                information(vrn_main::NotAWholeNumberText(QStringLiteral("Time"), 1, MostEscalationDays));
                return;
            }
        }
    }
    // Called while the window is still open, so that a failed save loses nothing typed. Without a
    // save function the window just closes.
    if (save && !save())
        return;
    Action = QStringLiteral("1");
    hide();
}

void frmUser::editRights()
{
    QTreeWidgetItem* row = ListView1->currentItem();
    if (!row)
        return;
    FrmAccess access(this);
    access.Label1->setText(row->text(0));
    for (int i = 0; i < 4; ++i) {
        const QString cell = row->text(i + 1);
        QCheckBox* c = access.Check1[i];
        if (cell == NotApplicable) {
            // The half-checked state stands for "N/A" on the way in and is turned back into it
            // after the box closes. The check box is disabled, so the user cannot give a right
            // where the row has none.
            c->setCheckState(Qt::PartiallyChecked);
            c->setEnabled(false);
        } else {
            c->setChecked(cell == True);
        }
    }
    // The result is not looked at: the ticks are taken back to the row however the box was closed.
    access.exec();
    for (int i = 0; i < 4; ++i) {
        const Qt::CheckState s = access.Check1[i]->checkState();
        row->setText(i + 1, s == Qt::PartiallyChecked ? NotApplicable : s == Qt::Checked ? True : False);
    }
    // The two cells of one column move together.
    const auto& area = AccessRightArea();
    // The index of the row serves as index into AccessRightArea. This holds because EditUser adds
    // the rows in the order of that table; sorting the list would break it.
    const int r = ListView1->indexOfTopLevelItem(row);
    for (int c = 0; c < 4; ++c) {
        const auto column = area[std::size_t(r)].cells[std::size_t(c)];
        if (!column)
            continue;
        // Editing row 5 (k6) to no Edit right, for example, also writes "False" into the Edit cell
        // of row 15 (k16), since both hold eScheduledAudits. The save goes through the rows from
        // top to bottom, so without this the old "True" in row 15 would win.
        for (int other = 0; other < AccessRightRows; ++other)
            for (int oc = 0; oc < 4; ++oc)
                if (other != r && area[std::size_t(other)].cells[std::size_t(oc)] == column)
                    ListView1->topLevelItem(other)->setText(oc + 1, row->text(c + 1));
    }
}

FrmAccess::FrmAccess(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmAccess"));
    setModal(true);
    if (vrn_main::Startup.DebugMode)
        vrn_main::WriteDebugLog(objectName(), QStringLiteral("Loaded"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(224, 232, 240));
    setPalette(p);
    Label1 = new QLabel(this);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    // The label is still empty when the size is fixed at the end of this constructor. The minimum
    // width keeps room for the caption that editRights puts in afterwards.
    Label1->setMinimumWidth(170);
    auto* grid = new QGridLayout;
    const char* captions[] = {"Use", "Add", "Edit", "Delete"};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(QLatin1String(captions[i]), this), 0, i, Qt::AlignHCenter);
        Check1[i] = new QCheckBox(this);
        Check1[i]->setObjectName(QStringLiteral("Check1_%1").arg(i));
        grid->addWidget(Check1[i], 1, i, Qt::AlignHCenter);
    }
    Command1 = new QPushButton(QStringLiteral("&O.K."), this);
    Command1->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addWidget(Label1);
    row->addLayout(grid);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(Command1, 0, Qt::AlignRight);
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
    setFixedSize(sizeHint());
}

FrmAccess::~FrmAccess()
{
    if (vrn_main::Startup.DebugMode)
        vrn_main::WriteDebugLog(objectName(), QStringLiteral("UnLoaded"));
}

void SetUserPicker(UserPicker p) { picker() = std::move(p); }

void EditUser(const QString& userName)
{
    QString name = userName;
    // An empty name means that the user is to be asked. If the picker gives no name back, or there
    // is no picker, the name stays empty and the function ends below without opening the window.
    if (name.isEmpty() && picker()) {
        qint32 id = 0;
        QString fullName;
        name = picker()(id, fullName);
    }
    try {
        dba::UserRecord user;
        if (name.isEmpty() || !dba::GetUser(user, criteriaFor(name))) {
            ReapplyMenuRights();
            return;
        }
        // Kept unchanged as the starting point: the save begins from it on each attempt and hands
        // it to StoreUser beside the edited record.
        const dba::UserRecord stored = user;
        // The save writes only what the user changed of what the window shows.
        const dba::ShownRow shownRow = dba::KeepShown(dba::UserTable(), stored);
        // The ID is looked up before the window opens, because the lookup goes by the session's
        // name and a rename of the signed-in user would change the stored one.
        const qint32 me = signedInUserId();
        frmUser w(QApplication::activeWindow());
        w.userId = user.ID;
        w.storedName = user.Name;
        FillUserCombo(w.Combo1, QString(), QString());
        if (!user.EscalationUser.isEmpty()) {
            w.Check5->setChecked(true);
            w.setEscalation(true);
            w.Text2->setText(QString::number(user.EscalationTime));
            w.Combo1->setEditText(user.EscalationUser);
        } else {
            w.setEscalation(false);
        }
        // Remembered so that a time the user did not touch is left alone. A record with a time of
        // 45 but no person shows an empty box; the box is still empty at the save, so 45 stays.
        const QString timeShown = w.Text2->text();
        // Box 1 is left out on purpose of the password: it starts empty, and the save keeps the
        // stored password if it is still empty.
        vrn_main::ShowWhole(w.Text1[0], user.Name);
        vrn_main::ShowWhole(w.Text1[2], user.FullName);
        vrn_main::ShowWhole(w.Text1[3], user.Title);
        vrn_main::ShowWhole(w.Text1[4], user.EmailAddress);
        w.Check1->setChecked(user.Auditor);
        w.Check2->setChecked(user.ChangePW);
        w.Check3->setChecked(user.DefaultApprove);
        w.Check4->setChecked(user.AllComplete);
        // Adds the rows in table order, so that row r of the list belongs to entry r of
        // AccessRightArea. Both editRights and the save rely on this, and on cell c standing in
        // column c + 1, after the caption.
        for (const AccessRightRow& area : AccessRightArea()) {
            auto* row = new QTreeWidgetItem(w.ListView1, {QLatin1String(area.caption)});
            row->setData(0, vrn_main::ListKeyRole, QLatin1String(area.key));
            for (int c = 0; c < 4; ++c) {
                const auto column = area.cells[std::size_t(c)];
                if (column) {
                    row->setText(c + 1, user.*column ? True : False);
                } else {
                    row->setText(c + 1, NotApplicable);
                    row->setForeground(c + 1, QColor(200, 200, 200));
                }
            }
        }
        // The save runs while the window is open: a save that meets the
        // database held by another user leaves it open with what was typed.
        const auto write = [&]() -> bool {
            // Starts again from the stored record, so nothing of a failed attempt is left over,
            // and fields the window does not show keep their values.
            user = stored;
            user.Name = w.typedName();
            if (!w.Text1[1]->text().isEmpty()) {
                const QString hash = vrn_main::HashPassword(w.Text1[1]->text());
                // An empty hash is treated as a failure. The exception goes to the save function
                // below, which shows a message and keeps the window open, so an empty password is
                // never stored here.
                if (hash.isEmpty())
                    throw std::runtime_error("The password could not be stored.");
                user.Password = hash;
            }
            const auto kept = [&w](const QString& value, int box) {
                return vrn_main::KeptText(value, w.Text1[box]->text(), w.Text1[box]->maxLength());
            };
            user.FullName = kept(stored.FullName, 2);
            user.Title = kept(stored.Title, 3);
            user.EmailAddress = kept(stored.EmailAddress, 4);
            user.Auditor = w.Check1->isChecked();
            user.ChangePW = w.Check2->isChecked();
            user.DefaultApprove = w.Check3->isChecked();
            user.AllComplete = w.Check4->isChecked();
            user.NewRecord = false;
            if (w.Text2->text() != timeShown) {
                // O.K. has read every time it lets through; an emptied box
                // (no escalation) is 0.
                qint64 days = 0;
                // With "14" shown and escalation switched off, the box is now empty and differs
                // from what was shown; reading it fails and the time becomes 0. The upper limit is
                // also the largest qint16, so the cast below loses nothing.
                if (vrn_main::ReadWholeNumber(w.Text2->text(), 1, MostEscalationDays, days)
                    != vrn_main::WholeNumberRead::Read)
                    days = 0;
                user.EscalationTime = qint16(days);
            }
            user.EscalationUser = w.Combo1->currentText();
            // Null cells are passed over. A member that stands in two rows is written twice, with
            // the same value, because editRights keeps the two cells alike.
            for (int r = 0; r < AccessRightRows; ++r) {
                const AccessRightRow& area = AccessRightArea()[std::size_t(r)];
                for (int c = 0; c < 4; ++c)
                    if (const auto column = area.cells[std::size_t(c)])
                        user.*column = w.ListView1->topLevelItem(r)->text(c + 1) == True;
            }
            // A false result leaves the window open. It also returns before the signed-in user's
            // rights and name are changed, so the session does not run ahead of the database.
            if (!StoreUser(stored, user))
                return false;
            if (user.ID == me) {
                // The signed-in user's own changes hold from now on, not from the next login.
                SetAccess(user);
                vrn_main::SignIn(user.Name, user.FullName);
                dba::SetSignedInUser(user.Name);
            }
            return true;
        };
        // Exceptions are caught inside the function because it is called from ok(), under Qt's
        // event handling, where the catch around exec() is no proper place for them. The answer
        // false keeps the window open. It refers to write and so may be called only while this
        // block runs.
        w.save = [&write] {
            try {
                return write();
            } catch (const std::exception& e) {
                platform::Message(QStringLiteral("There was error while trying to edit user...\r\n")
                                  + QString::fromUtf8(e.what()));
                return false;
            }
        };
        w.exec();
    } catch (const std::exception& e) {
        platform::Message(QStringLiteral("There was error while trying to edit user...\r\n")
                          + QString::fromUtf8(e.what()));
        return;
    }
    // The save may have changed AccessFlags, so the menus are brought into line after the window
    // has closed.
    ReapplyMenuRights();
}

void NewUser()
{
    if (!CheckRight(&AccessFlagsType::uUserManagement))
        return;
    // Stays 0 unless the user wants a copy and the picker returns a name; an ID from a picker that
    // was cancelled is not used.
    qint32 source = 0;
    if (vrn_main::Confirm(QStringLiteral("Add new user"),
                          QStringLiteral("Do you want to copy another user's access rights?"))
        && picker()) {
        qint32 id = 0;
        QString fullName;
        if (!picker()(id, fullName).isEmpty())
            source = id;
    }
    QString name;
    platform::prompter().InputBox(QStringLiteral("Please enter the User name for the new user.\r\n"
                                                 "Suggested format is First Name and First Letter of Last Name"),
                                  QStringLiteral("New User"), QString(), name);
    QString password;
    // A result of 0 ends the command before a password is shown or a record opened.
    if (CreateUser(name, source, &password) == 0)
        return;
    // Both texts go in with one arg call, which replaces %1 and %2 in a single pass. With two
    // calls in a row, a name containing "%2" would itself be filled with the password.
    platform::prompter().MsgBox(
        QStringLiteral("The initial password of %1 is:\r\n\r\n%2\r\n\r\nGive it to the user, who must choose a "
                       "new one at the first login. It is not shown again.")
            .arg(name, password),
        platform::Buttons::OK, platform::Icon::Information, QStringLiteral("New User"));
    // Opens the new record straight away, so that full name, rights and escalation can be filled
    // in.
    EditUser(name);
}

void OpenUser()
{
    if (!CheckRight(&AccessFlagsType::uUserManagement))
        return;
    // The empty name makes EditUser ask the picker for the user.
    EditUser(QString());
}

void DeleteUserCommand()
{
    // The right is tested first, so a user without it gets the message; a missing picker just ends
    // the command.
    if (!CheckRight(&AccessFlagsType::uUserManagement) || !picker())
        return;
    qint32 id = 0;
    QString fullName;
    const QString name = picker()(id, fullName);
    if (name.isEmpty())
        return;
    dba::UserRecord user;
    // Reads the whole record, because the check and the removal below work on it and not on the
    // name picked. A user no longer found ends the command.
    if (!dba::GetUser(user, criteriaFor(name)))
        return;
    // An empty text means that there is no objection. This comes before the question, so the user
    // is not asked to confirm a deletion that would be refused.
    const QString problem = DeleteUserProblem(user);
    if (!problem.isEmpty()) {
        information(problem);
        return;
    }
    if (!vrn_main::Confirm(QStringLiteral("Delete User"), QStringLiteral("Are you sure you want to permanently remove ")
                                                              + user.Name + QStringLiteral(" from the System?")))
        return;
    RemoveUser(user);
}

} // namespace vrn_users
