// Fills a copy of the template database with a large, realistic quality
// system for the benchmark: processes with owners, flow charts, checklists,
// links and categories; documents, forms, users and auditors; audits with
// their results and issues; the amendment log; meetings with agenda items,
// attendees and actions. The random source has a fixed seed, so the same
// options always give the same database.
//
//   vorn_gendb TEMPLATE OUTPUT [--scale F] [--processes N] [--documents N]
//              [--forms N] [--users N] [--auditors N] [--audits N]
//              [--updates N] [--actions N] [--meetings N] [--seed N]
//              [--site FOLDER]
//
// --site sets the output folder of the settings row and lets the first
// administrator sign in without the demand for a new password.
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

// The base counts at scale 1. main multiplies those not given on the command line; the seed is
// kept out of the scaling.
struct Sizes {
    qint64 processes = 2000;
    qint64 documents = 1000;
    qint64 forms = 300;
    qint64 users = 100;
    qint64 auditors = 40;
    qint64 audits = 20000;
    qint64 updates = 50000;
    qint64 actions = 10000;
    qint64 meetings = 300;
    quint64 seed = 20261214;
};

// xorshift64*: small, fast and the same on every platform and library.
class Random {
public:
    // An xorshift state of 0 would stay 0 for ever, so a seed of 0 is replaced by 1 and gives the
    // same data as seed 1.
    explicit Random(quint64 seed) : state_(seed ? seed : 1) {}
    // The state moves on with each draw, and the multiplication mixes only the returned value.
    // Because all steps share one sequence, adding, dropping or moving a single draw changes
    // everything generated after it, even with the same seed.
    quint64 next()
    {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 2685821657736338717ULL;
    }
    // A whole number in [0, n).
    qint64 below(qint64 n) { return n <= 0 ? 0 : qint64(next() % quint64(n)); }
    // Both ends are included: between(3, 8) is 3 + below(6), so 3 to 8. With equal ends it gives
    // that one value.
    qint64 between(qint64 low, qint64 high) { return low + below(high - low + 1); }
    // below(100) gives 0 to 99, so chance(20) is true for 0 to 19, chance(0) is never true and
    // chance(100) always is.
    bool chance(int percent) { return below(100) < percent; }
    // The list must not be empty: below(0) answers 0, and v[0] would then read past the end.
    // Callers whose list can be empty check it first.
    template <typename T> const T& pick(const std::vector<T>& v) { return v[size_t(below(qint64(v.size())))]; }

private:
    quint64 state_;
};

// Words with non-ASCII letters, quotes and markup, so that every page and
// query meets them.
const std::vector<QString> FirstNames = {
    QStringLiteral("Zoë"),    QStringLiteral("Jürgen"), QStringLiteral("Łukasz"), QStringLiteral("Ann"),
    QStringLiteral("Søren"),  QStringLiteral("Chloé"),  QStringLiteral("Oğuz"),   QStringLiteral("Maria"),
    QStringLiteral("Björn"),  QStringLiteral("Aoife"),  QStringLiteral("José"),   QStringLiteral("Ines"),
    QStringLiteral("Ярослав"), QStringLiteral("Nuno"),  QStringLiteral("Kai"),    QStringLiteral("Élodie")};
const std::vector<QString> LastNames = {
    QStringLiteral("O'Brien"),   QStringLiteral("Müller"),   QStringLiteral("Kowalczyk"), QStringLiteral("Smith"),
    QStringLiteral("Ødegård"),   QStringLiteral("Dubois"),   QStringLiteral("Yılmaz"),    QStringLiteral("García"),
    QStringLiteral("D'Arcy"),    QStringLiteral("Nguyễn"),   QStringLiteral("<i>Lee</i>"), QStringLiteral("Groß"),
    QStringLiteral("Shevchenko"), QStringLiteral("Costa"),   QStringLiteral("Tanaka"),    QStringLiteral("Fournier")};
const std::vector<QString> Subjects = {
    QStringLiteral("Goods-in inspection"), QStringLiteral("Prüfung der Waren"), QStringLiteral("Calibration & maintenance"),
    QStringLiteral("Operator's daily check"), QStringLiteral("Customer complaints"), QStringLiteral("Contract review"),
    QStringLiteral("Purchasing \"approved\" suppliers"), QStringLiteral("Design <b>review</b>"),
    QStringLiteral("Łódź warehouse dispatch"), QStringLiteral("Internal audit"), QStringLiteral("Training records"),
    QStringLiteral("Document control"), QStringLiteral("Non-conforming product"), QStringLiteral("Corrective action"),
    QStringLiteral("Management review"), QStringLiteral("Stock rotation"), QStringLiteral("Service & repair"),
    QStringLiteral("Žilina pressing line"), QStringLiteral("Sample retention"), QStringLiteral("Tool <u>control</u>")};
const std::vector<QString> Verbs = {
    QStringLiteral("Check"), QStringLiteral("Record"), QStringLiteral("Approve"), QStringLiteral("Prüfen"),
    QStringLiteral("Inspect"), QStringLiteral("Send"), QStringLiteral("Measure"), QStringLiteral("Sign off"),
    QStringLiteral("Review"), QStringLiteral("Tag & store")};
const std::vector<QString> Objects = {
    QStringLiteral("the delivery note"), QStringLiteral("the gauge"), QStringLiteral("the \"hold\" label"),
    QStringLiteral("the customer's order"), QStringLiteral("die Maße"), QStringLiteral("the batch <no>"),
    QStringLiteral("the drawing"), QStringLiteral("the report"), QStringLiteral("the sample"),
    QStringLiteral("the supplier's certificate")};

// Gives text such as "2020-01-06 10:00:00" for 6 January 2020 at hour 10. With all parts padded to
// a fixed width, comparing the texts also compares the times.
QString dateTime(const QDate& d, int hour = 0, int minute = 0)
{
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" %1:%2:00")
                                                          .arg(hour, 2, 10, QLatin1Char('0'))
                                                          .arg(minute, 2, 10, QLatin1Char('0'));
}

// Writes the rows for the Generator and ends the program at the first statement that fails, so its
// callers need no error handling. It holds the connection and its prepared statements, and so must
// be gone before the connection is removed.
class Writer {
public:
    explicit Writer(QSqlDatabase db) : db_(db) {}

    // One prepared insert per table and column list, reused for every row.
    qint64 insert(const QString& table, const QStringList& columns, const QVariantList& values)
    {
        // Two inserts into one table with different columns need different statements: a flow
        // chart's main steps and its side steps, for example, each get their own.
        const QString key = table + QLatin1Char('|') + columns.join(QLatin1Char('|'));
        auto found = statements_.find(key);
        if (found == statements_.end()) {
            QStringList quoted;
            QStringList marks;
            for (const QString& c : columns) {
                // The brackets let SQLite take names with spaces, such as [Group Name]. The values
                // are bound and not written into the text, so quotes and apostrophes in them need
                // no escaping.
                quoted << QLatin1Char('[') + c + QLatin1Char(']');
                marks << QStringLiteral("?");
            }
            QSqlQuery q(db_);
            if (!q.prepare(QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)")
                               .arg(table, quoted.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))))
                fail(q, table);
            found = statements_.emplace(key, q).first;
        }
        // A reference, so that the prepared statement in the map itself is run again, not a copy.
        QSqlQuery& q = found->second;
        // Bound by position: the values must be as many as the columns and in the same order, or
        // they land in the wrong column.
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        if (!q.exec())
            fail(q, table);
        // The new row's id, which the callers store in other rows as the reference to this one.
        return q.lastInsertId().toLongLong();
    }

    // For statements that run with their values already in the text; the Generator puts only
    // numbers there.
    void exec(const QString& sql)
    {
        QSqlQuery q(db_);
        if (!q.exec(sql))
            fail(q, sql);
    }

private:
    // Leaves the program with status 1. While the rows are being generated this comes before the
    // commit, so the output file is then no finished database.
    [[noreturn]] static void fail(const QSqlQuery& q, const QString& what)
    {
        std::fprintf(stderr, "vorn_gendb: %s: %s\n", qPrintable(what), qPrintable(q.lastError().text()));
        std::exit(1);
    }

    QSqlDatabase db_;
    std::map<QString, QSqlQuery> statements_;
};

// The login is the name that the other tables store for a person; the full name is written only in
// the user's own row.
struct User {
    QString login;
    QString fullName;
    bool auditor = false;
};

// Builds the rows table by table. Each step keeps the ids or names it made in the lists at the end
// of the class, and later steps pick from them, so references point to rows that were really
// written. It holds the Writer by reference, so the Writer has to outlive it.
class Generator {
public:
    Generator(const Sizes& sizes, Writer& w) : n_(sizes), w_(w), rnd_(sizes.seed) {}

    // The order follows the references: groups give the types for nearly all that follows, users
    // the names, categories and clauses the targets for processes, processes and their checklists
    // those for audits, and audits the issues that meetings() raises actions against. Moving a
    // step can leave a later one with an empty list, and it also shifts the random sequence.
    void run()
    {
        groups();
        users();
        categories();
        purposes();
        processes();
        documents();
        forms();
        audits();
        meetings();
        updates();
    }

private:
    // Takes no random draw: the index goes round the users, so with 100 users 103 gives the user
    // at 3. The list is not empty, as users() puts ADMIN in first.
    QString person(qint64 i) const { return users_[size_t(i % qint64(users_.size()))].login; }
    QString anyUser() { return users_[size_t(rnd_.below(qint64(users_.size())))].login; }
    QString anyAuditor() { return rnd_.pick(auditors_); }
    QString title() { return rnd_.pick(Subjects); }
    QString step() { return rnd_.pick(Verbs) + QLatin1Char(' ') + rnd_.pick(Objects); }
    // Both days can come up: from the 1st to the 3rd is 2 days apart, so below(3) adds 0, 1 or 2.
    QDate dayBetween(const QDate& from, const QDate& to) { return from.addDays(rnd_.below(from.daysTo(to) + 1)); }

    void groups()
    {
        // Each list is stored under its three-letter type, and the other steps pick by that type;
        // a type not named here would give them an empty list. The order counts as well: flowChart
        // takes the first FLO entry, "Decision", for its questions.
        const std::vector<std::pair<const char*, std::vector<QString>>> lists = {
            {"AIT", {QStringLiteral("Minor"), QStringLiteral("Major"), QStringLiteral("Observation")}},
            {"FRM", {QStringLiteral("Personnel & HR"), QStringLiteral("Produktion"), QStringLiteral("Stores"),
                     QStringLiteral("Sales \"quotes\""), QStringLiteral("Quality <QA>")}},
            {"ACT", {QStringLiteral("Urgent"), QStringLiteral("Routine"), QStringLiteral("Prüfen")}},
            {"KSF", {QStringLiteral("Delivery on time"), QStringLiteral("Right first time"), QStringLiteral("Kundenzufriedenheit")}},
            {"AST", {QStringLiteral("Planned"), QStringLiteral("Confirmed"), QStringLiteral("Postponed")}},
            {"TNA", {QStringLiteral("Forklift"), QStringLiteral("First aid"), QStringLiteral("Löten"),
                     QStringLiteral("Induction")}},
            {"FLO", {QStringLiteral("Decision"), QStringLiteral("Document"), QStringLiteral("Manual step")}},
        };
        // One of the two is empty, so about half of the groups have no picture.
        const std::vector<QString> pictures = {QStringLiteral("grafix/important.gif"), QString()};
        for (const auto& [type, names] : lists)
            for (const QString& name : names)
                groups_[QLatin1String(type)].push_back(
                    w_.insert(QStringLiteral("Groups"), {QStringLiteral("Group Name"), QStringLiteral("Group Type"),
                                                         QStringLiteral("Graphic File")},
                              {name, QLatin1String(type), rnd_.pick(pictures)}));
    }

    void users()
    {
        // ADMIN goes into the lists without an insert, and the loop starts at 1, so a count of 100
        // users means ADMIN and 99 new rows.
        users_.push_back({QStringLiteral("ADMIN"), QStringLiteral("Administrator"), true});
        auditors_.push_back(QStringLiteral("ADMIN"));
        for (qint64 i = 1; i < n_.users; ++i) {
            const QString first = FirstNames[size_t(i % qint64(FirstNames.size()))];
            // Adding i / 16 moves the last names on by one after each round of the 16 first names:
            // user 1 has first name 1 with last name 1, user 17 first name 1 with last name 2.
            const QString last = LastNames[size_t((i / qint64(FirstNames.size()) + i) % qint64(LastNames.size()))];
            // The number at the end keeps logins unique when names repeat. User 1 becomes
            // "jürgen.müller1"; user 10, whose last name carries markup, becomes "josé.ilee/i10",
            // as only the angle brackets are taken out.
            User u;
            // Login names carry the letters and apostrophes of the names.
            u.login = (first + QLatin1Char('.') + last).toLower().remove(QLatin1Char('<')).remove(QLatin1Char('>'))
                      + QString::number(i);
            u.fullName = first + QLatin1Char(' ') + last;
            // ADMIN counts as the first auditor, so 40 auditors are ADMIN and users 1 to 39. With
            // a count of 0 ADMIN is still one, and anyAuditor always finds somebody.
            u.auditor = i < n_.auditors;
            w_.insert(QStringLiteral("User"),
                      {QStringLiteral("Name"), QStringLiteral("Full Name"), QStringLiteral("Auditor"),
                       QStringLiteral("Title"), QStringLiteral("Email Address"), QStringLiteral("uLogin"),
                       QStringLiteral("uApproval List"), QStringLiteral("uQuality Tree")},
                      {u.login, u.fullName, u.auditor ? 1 : 0, rnd_.pick(Subjects) + QStringLiteral(" lead"),
                       QStringLiteral("user%1@example.test").arg(i), 1, 1, 1});
            users_.push_back(u);
            if (u.auditor)
                auditors_.push_back(u.login);
        }
    }

    void categories()
    {
        // A tree two levels deep under the root "00", keyed as the tree keys them.
        const QString alphabet = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        // A fixed number that --scale does not touch: 12 areas with 4 children each make 60
        // categories. It has to stay at 35 or less, because the key below reads the letter at i +
        // 1 out of 36.
        const qint64 top = 12;
        for (qint64 i = 0; i < top; ++i) {
            // A key is the parent's key and two more characters: the first area is "0001", the
            // twelfth "000C", and the first child of "0001" is "000101".
            const QString key = QStringLiteral("00") + alphabet.at(int(i / 36)) + alphabet.at(int(i % 36 + 1));
            w_.insert(QStringLiteral("Categories"),
                      {QStringLiteral("Cat ID"), QStringLiteral("Description"), QStringLiteral("Parent Key")},
                      {key, Subjects[size_t(i % qint64(Subjects.size()))], QStringLiteral("00")});
            categories_.push_back(key);
            for (qint64 j = 0; j < 4; ++j) {
                const QString child = key + QLatin1Char('0') + alphabet.at(int(j + 1));
                w_.insert(QStringLiteral("Categories"),
                          {QStringLiteral("Cat ID"), QStringLiteral("Description"), QStringLiteral("Parent Key")},
                          {child, rnd_.pick(Verbs) + QStringLiteral(" area ") + QString::number(j + 1), key});
                // Children go into the same list as their parents, so a process can be filed at
                // either level.
                categories_.push_back(child);
            }
        }
    }

    void purposes()
    {
        const std::vector<QString> standards = {QStringLiteral("ISO 9001:2015"), QStringLiteral("ISO 14001 \"Umwelt\""),
                                                QStringLiteral("Customer <Norm> 7")};
        for (const QString& s : standards) {
            const qint64 id = w_.insert(QStringLiteral("Purpose"), {QStringLiteral("Title"), QStringLiteral("Certificate No")},
                                        {s, QStringLiteral("C-%1").arg(rnd_.between(1000, 9999))});
            // Clauses 4 to 10 make seven rows for each standard, 21 in all, and their ids are what
            // links() uses for its links of type "S".
            for (int clause = 4; clause <= 10; ++clause)
                clauses_.push_back(w_.insert(
                    QStringLiteral("Purpose Item"),
                    {QStringLiteral("Clause"), QStringLiteral("Title"), QStringLiteral("Explanantion"), QStringLiteral("PurposeID")},
                    {QStringLiteral("%1.%2").arg(clause).arg(rnd_.between(1, 5)), title(),
                     QStringLiteral("<P>What the clause asks &amp; why.</P>"), id}));
        }
    }

    void processes()
    {
        const QDate start(2019, 1, 1);
        const QDate end(2026, 11, 30);
        for (qint64 i = 0; i < n_.processes; ++i) {
            const bool approved = rnd_.chance(85);
            // Only a process that is not approved can be a draft, so the two flags are not set
            // together: 30 of 100 among the remaining 15, which is about 4.5 in 100 of all
            // processes.
            const bool draft = !approved && rnd_.chance(30);
            const QDate created = dayBetween(start, end);
            // The running number makes the title unique, as the subjects repeat after a few
            // processes.
            const QString name = title() + QStringLiteral(" ") + QString::number(i + 1);
            const qint64 id = w_.insert(
                QStringLiteral("Quality Procedures"),
                {QStringLiteral("Title"), QStringLiteral("Scope"), QStringLiteral("Reason"),
                 QStringLiteral("Method And Communication"), QStringLiteral("CreationDate"), QStringLiteral("CreationAuthor"),
                 QStringLiteral("Approved"), QStringLiteral("Revision"), QStringLiteral("Audit Frequency"),
                 QStringLiteral("Draft"), QStringLiteral("Next Audit"), QStringLiteral("Date Changed"), QStringLiteral("Label"),
                 QStringLiteral("Purpose"), QStringLiteral("Heading")},
                {name, QStringLiteral("<P>Applies to %1 at every site.</P>").arg(rnd_.pick(Objects).toHtmlEscaped()),
                 QStringLiteral("<P>So that %1 is right first time.</P>").arg(rnd_.pick(Objects).toHtmlEscaped()),
                 QStringLiteral("<OL><LI>%1</LI><LI>%2</LI><LI>%3</LI></OL>")
                     .arg(step().toHtmlEscaped(), step().toHtmlEscaped(), step().toHtmlEscaped()),
                 dateTime(created, 9), person(i), approved ? 1 : 0, rnd_.between(1, 9), rnd_.pick(std::vector<qint64>{3, 6, 12}),
                 draft ? 1 : 0, dateTime(created.addMonths(12)), dateTime(created.addDays(rnd_.below(200)), 14),
                 QStringLiteral("QP-%1").arg(i + 1, 4, 10, QLatin1Char('0')), rnd_.pick(Objects), QString()});
            // Stored before links() runs, so a process can link to itself or to an earlier one,
            // but not to one that has no row yet.
            processes_.push_back(id);
            ownership(id, QStringLiteral("P"), i);
            flowChart(id);
            checklist(id);
            links(id, QStringLiteral("P"));
            // Each process gets one category, and one in five a second, which may turn out to be
            // the same one.
            w_.insert(QStringLiteral("Category Item"), {QStringLiteral("Procedure ID"), QStringLiteral("Category ID")},
                      {id, rnd_.pick(categories_)});
            if (rnd_.chance(20))
                w_.insert(QStringLiteral("Category Item"), {QStringLiteral("Procedure ID"), QStringLiteral("Category ID")},
                          {id, rnd_.pick(categories_)});
        }
    }

    // Writes one to four owners for a process ("P") or a document ("D"). The type has to go with
    // the id, because the two tables number their rows separately.
    void ownership(qint64 itemId, const QString& type, qint64 i)
    {
        const qint64 owners = rnd_.between(1, 4);
        // Owners are taken seven users apart: item 0 gets users 0, 7, 14 and 21. With few users
        // the count goes round and a person can come up twice. Only the first owner approves
        // changes, while all are notified.
        for (qint64 k = 0; k < owners; ++k) {
            // Training hangs together: without a need there is no training group, and the owner is
            // not marked as trained.
            const bool training = rnd_.chance(40);
            w_.insert(QStringLiteral("Ownership"),
                      {QStringLiteral("Procedure ID"), QStringLiteral("Scope"), QStringLiteral("User"),
                       QStringLiteral("Approves Changes"), QStringLiteral("Notified of Changes"),
                       QStringLiteral("Changes Approved"), QStringLiteral("Type"), QStringLiteral("Training Need"),
                       QStringLiteral("Trained"), QStringLiteral("TrainingGroup")},
                      {itemId, rnd_.pick(Objects), person(i + k * 7), k == 0 ? 1 : 0, 1, rnd_.chance(70) ? 1 : 0, type,
                       training ? 1 : 0, training && rnd_.chance(50) ? 1 : 0,
                       training ? rnd_.pick(groups_[QStringLiteral("TNA")]) : 0});
        }
    }

    void flowChart(qint64 processId)
    {
        // A main line of steps with questions; a question's No branch is a
        // side step that joins the line again further down or loops back.
        const qint64 count = rnd_.between(5, 30);
        // Works in two passes, since a step refers to steps after it and their ids exist only once
        // they are inserted: first all rows of the main line, then the references between them.
        std::vector<qint64> ids;
        std::vector<bool> question;
        for (qint64 k = 0; k < count; ++k) {
            // The first step is no question, and neither are the last two, because a No branch may
            // lead on to ids[k + 2]. In a chart of 5 steps only the steps at 1 and 2 can be
            // questions.
            const bool q = k > 0 && k + 2 < count && rnd_.chance(20);
            question.push_back(q);
            ids.push_back(w_.insert(QStringLiteral("Flow Chart"),
                                    {QStringLiteral("Procedure ID"), QStringLiteral("Text"), QStringLiteral("Start"),
                                     QStringLiteral("FlowChart Item Type"), QStringLiteral("Note")},
                                    {processId, q ? step() + QStringLiteral(" OK?") : step(), k == 0 ? 1 : 0,
                                     q ? groups_[QStringLiteral("FLO")][0] : 0,
                                     rnd_.chance(10) ? QStringLiteral("See \"notes\" & <b>records</b>") : QString()}));
        }
        for (qint64 k = 0; k < count; ++k) {
            // 0 marks the end of the main line: the last step gets no reference to a next one.
            const qint64 next = k + 1 < count ? ids[size_t(k + 1)] : 0;
            if (question[size_t(k)]) {
                // The No branch: a fix-up step back to this question (a loop)
                // or on to the step after next.
                const bool loop = rnd_.chance(40);
                // The side step is inserted first, because the question needs its id. For a
                // question at 1, Yes goes to step 2 and No to the side step, which leads back to
                // step 1 or on to step 3.
                const qint64 side = w_.insert(QStringLiteral("Flow Chart"),
                                              {QStringLiteral("Procedure ID"), QStringLiteral("Text"),
                                               QStringLiteral("NextRef")},
                                              {processId, QStringLiteral("Correct & ") + step(),
                                               loop ? ids[size_t(k)] : ids[size_t(k + 2)]});
                w_.exec(QStringLiteral("UPDATE [Flow Chart] SET [YesRef]=%1, [NoRef]=%2 WHERE [ID]=%3")
                            .arg(next)
                            .arg(side)
                            .arg(ids[size_t(k)]));
            } else if (next) {
                // A plain step has one way on and uses NextRef; a question uses YesRef and NoRef
                // instead.
                w_.exec(QStringLiteral("UPDATE [Flow Chart] SET [NextRef]=%1 WHERE [ID]=%2").arg(next).arg(ids[size_t(k)]));
            }
        }
    }

    void checklist(qint64 processId)
    {
        // Makes the entry even when the process gets no items. The ids are kept by process, so
        // that an audit can record results for exactly the items of the process it checks.
        auto& items = checklists_[processId];
        const qint64 count = rnd_.between(0, 5);
        for (qint64 k = 0; k < count; ++k) {
            // The other levels follow from the target: 50 gives a High of 60, a Low of 40 and a
            // Critical Level of 25.
            const double target = double(rnd_.between(10, 100));
            // Decides between the two target flags, so exactly one of High Target and Low Target
            // is set.
            const bool high = rnd_.chance(50);
            items.push_back(w_.insert(
                QStringLiteral("Audit Checklist"),
                {QStringLiteral("Procedure ID"), QStringLiteral("AuditText"), QStringLiteral("Measurement"),
                 QStringLiteral("Measurement Name"), QStringLiteral("Target Level"), QStringLiteral("High"),
                 QStringLiteral("Low"), QStringLiteral("Goal"), QStringLiteral("KSF"), QStringLiteral("High Target"),
                 QStringLiteral("Low Target"), QStringLiteral("Critical Level")},
                {processId, QStringLiteral("Is %1 done?").arg(step()), target, QStringLiteral("% \"on time\""), target,
                 target * 1.2, target * 0.8, QStringLiteral("Keep <b>above</b> target"),
                 rnd_.pick(groups_[QStringLiteral("KSF")]), high ? 1 : 0, high ? 0 : 1, target * 0.5}));
        }
    }

    void links(qint64 itemId, const QString& sourceType)
    {
        // The number of tries, not of links: a kind of 3 writes nothing, and neither does a
        // process or clause link when there is none to point to. An item can therefore have fewer
        // links than this.
        const qint64 count = rnd_.between(0, 4);
        for (qint64 k = 0; k < count; ++k) {
            const qint64 kind = rnd_.below(4);
            QString type;
            qint64 related = 0;
            QString standard;
            QString file;
            QString path;
            // A link to a process or a clause carries the id of its row, while one to a file keeps
            // 0 there and has a name and a path instead.
            if (kind == 0 && !processes_.empty()) {
                type = QStringLiteral("P");
                related = rnd_.pick(processes_);
            } else if (kind == 1 && !clauses_.empty()) {
                type = QStringLiteral("S");
                related = rnd_.pick(clauses_);
            } else if (kind == 2) {
                type = QStringLiteral("F");
                file = QStringLiteral("Supplier's list");
                path = QStringLiteral("https://example.test/list?a=1&b=\"2\"");
            } else {
                continue;
            }
            w_.insert(QStringLiteral("Links"),
                      {QStringLiteral("Procedure ID"), QStringLiteral("Type"), QStringLiteral("Related ID"),
                       QStringLiteral("Related Std"), QStringLiteral("File Name"), QStringLiteral("Path"),
                       QStringLiteral("Source Type")},
                      {itemId, type, related, standard, file, path, sourceType});
        }
    }

    void documents()
    {
        // The documents are numbered from 1 in their file names, doc1.html and on, and updates()
        // builds the same names again; the two have to be changed together.
        for (qint64 i = 0; i < n_.documents; ++i) {
            const QDate created = dayBetween(QDate(2018, 1, 1), QDate(2026, 11, 30));
            const qint64 id = w_.insert(
                QStringLiteral("Documents"),
                {QStringLiteral("Document Title"), QStringLiteral("FileName"), QStringLiteral("Include in Quality Tree"),
                 QStringLiteral("Details"), QStringLiteral("Creation Date"), QStringLiteral("Last Edited"),
                 QStringLiteral("User Edited"), QStringLiteral("Revision"), QStringLiteral("Approved"),
                 QStringLiteral("Draft")},
                {QStringLiteral("Manual: ") + title() + QStringLiteral(" ") + QString::number(i + 1),
                 QStringLiteral("doc%1.html").arg(i + 1), rnd_.chance(60) ? 1 : 0,
                 QStringLiteral("<H3>%1</H3><P>%2. %3.</P>").arg(title().toHtmlEscaped(), step().toHtmlEscaped(),
                                                                 step().toHtmlEscaped()),
                 dateTime(created, 8), dateTime(created.addDays(rnd_.below(300)), 16), anyUser(), rnd_.between(1, 6),
                 rnd_.chance(85) ? 1 : 0, 0});
            // The same helpers as for processes, with "D" to tell whose id it is.
            ownership(id, QStringLiteral("D"), i);
            links(id, QStringLiteral("D"));
        }
    }

    void forms()
    {
        // No ids are kept here, since no later step refers to a form.
        for (qint64 i = 0; i < n_.forms; ++i)
            w_.insert(QStringLiteral("Forms"),
                      {QStringLiteral("Title"), QStringLiteral("Revision"), QStringLiteral("File Name"),
                       QStringLiteral("GroupID"), QStringLiteral("FileDate"), QStringLiteral("Scalable"),
                       QStringLiteral("Description"), QStringLiteral("Discontinued")},
                      {QStringLiteral("Form: ") + step() + QStringLiteral(" ") + QString::number(i + 1),
                       rnd_.between(1, 5), QStringLiteral("form%1.pdf").arg(i + 1), rnd_.pick(groups_[QStringLiteral("FRM")]),
                       dateTime(dayBetween(QDate(2020, 1, 1), QDate(2026, 11, 30)), 10), rnd_.chance(30) ? 1 : 0,
                       QStringLiteral("For \"%1\" & co.").arg(title()), rnd_.chance(5) ? 1 : 0});
    }

    void audits()
    {
        // A fixed day instead of the clock, so the same options give the same rows whenever they
        // are run. meetings() compares with the same day, and updates() ends on the day before;
        // move them together, or what counts as past will differ between the tables.
        const QDate today(2026, 12, 14);
        const QDate from = today.addYears(-4);
        const QDate to = today.addMonths(12);
        for (qint64 i = 0; i < n_.audits; ++i) {
            // Without processes the audits are still written, with 0 as their process and no
            // checklist results.
            const qint64 process = processes_.empty() ? 0 : rnd_.pick(processes_);
            const QDate day = dayBetween(from, to);
            // Audits from today on are open. Of the earlier ones about one in ten stays open too,
            // so there are also overdue audits.
            const bool complete = day < today && rnd_.chance(90);
            const qint64 id = w_.insert(
                QStringLiteral("Audit"),
                {QStringLiteral("QP ID"), QStringLiteral("Auditor"), QStringLiteral("Audit Date"),
                 QStringLiteral("Observations"), QStringLiteral("Minor Nonconformances"),
                 QStringLiteral("Major Nonconformances"), QStringLiteral("Audit Complete"), QStringLiteral("Issued"),
                 QStringLiteral("Status")},
                {process, anyAuditor(), dateTime(day), complete ? QStringLiteral("All \"fine\" & <ok>") : QString(),
                 complete && rnd_.chance(20) ? step() : QString(), QString(), complete ? 1 : 0, 1,
                 rnd_.pick(groups_[QStringLiteral("AST")])});
            audits_.push_back(id);
            // An open audit has no results and no issues yet.
            if (!complete)
                continue;
            // One result for each checklist item of the audited process. The measurement is drawn
            // in tenths, from 0.0 to 120.0, so it falls on either side of the targets, which lie
            // between 10 and 100.
            for (const qint64 item : checklists_[process])
                w_.insert(QStringLiteral("Check List Completion"),
                          {QStringLiteral("Audit ID"), QStringLiteral("Check List ID"), QStringLiteral("Measurement"),
                           QStringLiteral("OK"), QStringLiteral("Date")},
                          {id, item, double(rnd_.between(0, 1200)) / 10.0, rnd_.chance(80) ? 1 : 0, dateTime(day)});
            // Keeps the audit's id together with the issue's, because an action raised against an
            // issue stores both.
            if (rnd_.chance(15))
                issues_.push_back({id, w_.insert(QStringLiteral("Audit Issues"),
                                                 {QStringLiteral("Audit ID"), QStringLiteral("Cleared"),
                                                  QStringLiteral("Type"), QStringLiteral("Details")},
                                                 {id, rnd_.chance(60) ? 1 : 0, rnd_.pick(groups_[QStringLiteral("AIT")]),
                                                  QStringLiteral("Found: ") + step()})});
        }
    }

    void meetings()
    {
        // Collects the items of all meetings, as the actions are written only after the last
        // meeting and pick from the whole list.
        std::vector<qint64> agenda;
        // Chains the meetings: each one stores the id of the one before it, and the first stores
        // 0.
        qint64 previous = 0;
        const QDate first(2020, 1, 6);
        for (qint64 i = 0; i < n_.meetings; ++i) {
            // One meeting a week, up to two days late. Two in a row are at least 5 days apart, so
            // the dates rise along the chain.
            const QDate day = first.addDays(i * 7 + rnd_.below(3));
            // Drawn once, so that the meeting's chair and its first attendee are the same person.
            const QString chair = anyUser();
            const qint64 id = w_.insert(
                QStringLiteral("Meeting"),
                {QStringLiteral("Date"), QStringLiteral("Venue"), QStringLiteral("Title"), QStringLiteral("Chair Person"),
                 QStringLiteral("Next Meeting"), QStringLiteral("Publish"), QStringLiteral("Previous Meeting"),
                 QStringLiteral("Meeting Complete")},
                {dateTime(day, 10), QStringLiteral("Room \"%1\"").arg(rnd_.between(1, 9)),
                 QStringLiteral("Quality review – %1").arg(title()), chair, dateTime(day.addDays(7), 10), 1, previous,
                 day < QDate(2026, 12, 14) ? 1 : 0});
            previous = id;
            const qint64 attendees = rnd_.between(3, 8);
            for (qint64 k = 0; k < attendees; ++k)
                w_.insert(QStringLiteral("Attendees"),
                          {QStringLiteral("Meeting ID"), QStringLiteral("Name"), QStringLiteral("Attended"),
                           QStringLiteral("Chairperson")},
                          {id, k == 0 ? chair : anyUser(), rnd_.chance(85) ? 1 : 0, k == 0 ? 1 : 0});
            const qint64 items = rnd_.between(2, 6);
            for (qint64 k = 0; k < items; ++k)
                agenda.push_back(w_.insert(QStringLiteral("Agenda"),
                                           {QStringLiteral("Meeting ID"), QStringLiteral("Title"),
                                            QStringLiteral("Contributor"), QStringLiteral("Details")},
                                           {id, title(), anyUser(),
                                            QStringLiteral("<P>%1 &amp; %2</P>").arg(step().toHtmlEscaped(),
                                                                                    step().toHtmlEscaped())}));
        }
        // Actions: most raised at meetings, the rest against audit issues.
        for (qint64 i = 0; i < n_.actions; ++i) {
            // With both sources at hand about 30 in 100 actions come from audits; with only one,
            // all come from that one.
            const bool fromAudit = !issues_.empty() && (agenda.empty() || rnd_.chance(30));
            // With neither agenda items nor issues no later round could find a source either, so
            // the loop ends.
            if (!fromAudit && agenda.empty())
                break;
            const QDate due = dayBetween(QDate(2020, 1, 1), QDate(2027, 6, 30));
            const bool complete = due < QDate(2026, 12, 14) && rnd_.chance(80);
            // The pair holds the audit's id first and the issue's second; an action from a meeting
            // has 0 for both.
            const auto issue = fromAudit ? rnd_.pick(issues_) : std::pair<qint64, qint64>{0, 0};
            // For an action from an audit, Agenda ID takes the audit's id, and the Audit flag
            // tells which of the two it is. An open action is given 1899-12-30 as its closing
            // date, day zero of OLE dates, so the column is not left empty.
            w_.insert(QStringLiteral("Actions"),
                      {QStringLiteral("Completion Date"), QStringLiteral("Person Actioned"),
                       QStringLiteral("Action Details"), QStringLiteral("Agenda ID"), QStringLiteral("Complete"),
                       QStringLiteral("Audit Issue ID"), QStringLiteral("ActionType"), QStringLiteral("Audit"),
                       QStringLiteral("Outcome"), QStringLiteral("Closed")},
                      {dateTime(due), anyUser(), step() + QStringLiteral(" by Friday"),
                       fromAudit ? issue.first : rnd_.pick(agenda), complete ? 1 : 0, issue.second,
                       rnd_.pick(groups_[QStringLiteral("ACT")]), fromAudit ? 1 : 0,
                       complete ? QStringLiteral("Done – \"signed\"") : QString(),
                       complete ? dateTime(due) : QStringLiteral("1899-12-30 00:00:00")});
        }
    }

    void updates()
    {
        for (qint64 i = 0; i < n_.updates; ++i) {
            const bool process = processes_.empty() ? false : rnd_.chance(75);
            // A document is drawn by its number, which is used both as its id and in its file
            // name: 7 gives id 7 and doc7.html. The lower limit of 1 keeps the range valid when
            // there are no documents.
            const qint64 item = process ? rnd_.pick(processes_) : rnd_.between(1, std::max<qint64>(1, n_.documents));
            const QDate day = dayBetween(QDate(2019, 1, 1), QDate(2026, 12, 13));
            // The file title is filled for documents only. The details hold a line break, so
            // readers of the log meet text of more than one line.
            w_.insert(QStringLiteral("Updates"),
                      {QStringLiteral("UserID"), QStringLiteral("Type"), QStringLiteral("QP ID"),
                       QStringLiteral("File Title"), QStringLiteral("Details"), QStringLiteral("Revision"),
                       QStringLiteral("Date")},
                      {anyUser(), process ? QStringLiteral("P") : QStringLiteral("D"), item,
                       process ? QString() : QStringLiteral("doc%1.html").arg(item),
                       QStringLiteral("%1.\r\nSecond line & <more>.").arg(step()), rnd_.between(1, 9),
                       dateTime(day, int(rnd_.between(7, 18)), int(rnd_.below(60)))});
        }
    }

    Sizes n_;
    Writer& w_;
    Random rnd_;
    // ADMIN first, then the new users in the order of their numbers, which person() counts on.
    std::vector<User> users_;
    std::vector<QString> auditors_;
    // The ids of the group rows by their type. Asking for an unknown type adds an empty list,
    // which pick() cannot handle.
    std::map<QString, std::vector<qint64>> groups_;
    std::vector<QString> categories_;
    std::vector<qint64> clauses_;
    std::vector<qint64> processes_;
    // The ids of the checklist items by the id of their process.
    std::map<qint64, std::vector<qint64>> checklists_;
    std::vector<qint64> audits_;
    // The audit's id and the issue's id, in that order.
    std::vector<std::pair<qint64, qint64>> issues_;
};

// Returns 2, so that a wrong call can be told from a failed run, which returns 1.
int usage()
{
    std::fprintf(stderr,
                 "usage: vorn_gendb TEMPLATE OUTPUT [--scale F] [--processes N] [--documents N] [--forms N]\n"
                 "                  [--users N] [--auditors N] [--audits N] [--updates N] [--actions N]\n"
                 "                  [--meetings N] [--seed N] [--site FOLDER]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return usage();
    const QString templ = args.takeFirst();
    const QString output = args.takeFirst();

    Sizes sizes;
    // Leads from an option's name to the number it sets, so all counts share one way of parsing
    // and scaling. The seed is read on its own, or --scale would multiply it.
    std::map<QString, qint64*> counts = {
        {QStringLiteral("--processes"), &sizes.processes}, {QStringLiteral("--documents"), &sizes.documents},
        {QStringLiteral("--forms"), &sizes.forms},         {QStringLiteral("--users"), &sizes.users},
        {QStringLiteral("--auditors"), &sizes.auditors},   {QStringLiteral("--audits"), &sizes.audits},
        {QStringLiteral("--updates"), &sizes.updates},     {QStringLiteral("--actions"), &sizes.actions},
        {QStringLiteral("--meetings"), &sizes.meetings}};
    double scale = 1.0;
    QString site;
    // Kept apart until all options are read, so --scale works the same before or after a count and
    // does not change a count that was given outright.
    std::map<QString, qint64> given;
    // Options come in pairs of name and value, so a name without a value ends in the usage text.
    for (qsizetype i = 0; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return usage();
        // Stays false for a name that no branch knows, so a mistyped option is refused and not
        // passed over.
        bool ok = false;
        if (args[i] == QLatin1String("--scale")) {
            scale = args[i + 1].toDouble(&ok);
        } else if (args[i] == QLatin1String("--site")) {
            site = args[i + 1];
            ok = !site.isEmpty();
        } else if (args[i] == QLatin1String("--seed")) {
            sizes.seed = args[i + 1].toULongLong(&ok);
        } else if (counts.count(args[i])) {
            given[args[i]] = args[i + 1].toLongLong(&ok);
            ok = ok && given[args[i]] >= 0;
        }
        if (!ok)
            return usage();
    }
    // With --scale 0.1 and --audits 500, the processes go from 2000 to 200 while the audits stay
    // at 500. Adding 0.5 rounds to the nearest whole number. A scaled user count is at least 2, so
    // that there is somebody beside ADMIN.
    for (auto& [name, count] : counts)
        *count = given.count(name) ? given[name] : std::max<qint64>(name == QLatin1String("--users") ? 2 : 0,
                                                                     qint64(double(*count) * scale + 0.5));
    // Auditors are taken from the users, so there cannot be more of them.
    sizes.auditors = std::min(sizes.auditors, sizes.users);

    // QFile::copy does not overwrite a file, so an earlier output has to go first.
    QFile::remove(output);
    if (!QFile::copy(templ, output)) {
        std::fprintf(stderr, "vorn_gendb: cannot copy %s to %s\n", qPrintable(templ), qPrintable(output));
        return 1;
    }
    // The copy takes over the template's permissions; a read-only template would otherwise give a
    // database that cannot be filled.
    QFile::setPermissions(output, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    {
        // Lives in a block of its own with the Writer: Qt wants all queries and copies of a
        // connection gone before removeDatabase is called below.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("gendb"));
        db.setDatabaseName(output);
        if (!db.open()) {
            std::fprintf(stderr, "vorn_gendb: %s\n", qPrintable(db.lastError().text()));
            return 1;
        }
        Writer writer(db);
        // Trades protection against a crash for speed, as a half-filled copy can simply be made
        // again. Both settings must come before the transaction, since SQLite does not change them
        // inside one.
        writer.exec(QStringLiteral("PRAGMA journal_mode=OFF"));
        writer.exec(QStringLiteral("PRAGMA synchronous=OFF"));
        // One transaction around all rows; without it SQLite would commit each insert by itself,
        // which is far slower with many thousands of rows.
        db.transaction();
        Generator(sizes, writer).run();
        // Charts of up to 30 instructions with their side steps need more rows
        // than the template's default, as a company with such charts sets.
        writer.exec(QStringLiteral("UPDATE [System Settings] SET [FC Rows]=80 WHERE [ID]=1"));
        if (!site.isEmpty()) {
            QSqlQuery q(db);
            // The values are added in the order of the question marks, with the folder first.
            q.prepare(QStringLiteral("UPDATE [System Settings] SET [OnLine Files]=?, [Company Name]=?, [Contact]=?, "
                                     "[Address]=?, [Email Address]=? WHERE [ID]=1"));
            q.addBindValue(site);
            q.addBindValue(QStringLiteral("Müller & Søn \"Präzision\" GmbH"));
            q.addBindValue(QStringLiteral("Zoë O'Brien"));
            q.addBindValue(QStringLiteral("1 Ring Road, Łódź"));
            q.addBindValue(QStringLiteral("qa@example.test"));
            if (!q.exec())
                return 1;
            writer.exec(QStringLiteral("UPDATE [User] SET [ChangePW]=0 WHERE [ID]=1"));
        }
        if (!db.commit()) {
            std::fprintf(stderr, "vorn_gendb: %s\n", qPrintable(db.lastError().text()));
            return 1;
        }
        // Gathers the statistics that SQLite's query planner uses, and so runs once the tables are
        // full.
        writer.exec(QStringLiteral("ANALYZE"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("gendb"));
    QTextStream(stdout) << "vorn_gendb: " << output << ": " << sizes.processes << " processes, " << sizes.documents
                        << " documents, " << sizes.forms << " forms, " << sizes.users << " users, " << sizes.audits
                        << " audits, " << sizes.updates << " amendments, " << sizes.actions << " actions, "
                        << sizes.meetings << " meetings\n";
    return 0;
}
