/*
 * Puts a gate between callers and the prompter in force. While a transaction is open, the gate
 * queues boxes that have only an OK button and passes questions and dialogs on at once. The queue
 * is emptied by ShowHeldBoxes, and only when no transaction and no BoxesKept remains. FreeBoxes
 * merely lowers the count, so whoever ends a hold calls ShowHeldBoxes after it. The counts, the
 * queue and the prompter are shared by the whole program and have no lock.
 */
#include "platform/prompter.h"

#include <cstdio>
#include <exception>
#include <utility>

namespace platform {

namespace {
// Made at first use, with the console as the start value. setPrompter never leaves it null, so
// callers use it unchecked.
std::unique_ptr<Prompter>& current()
{
    static std::unique_ptr<Prompter> p = std::make_unique<ConsolePrompter>();
    return p;
}

Answer firstButton(Buttons b)
{
    switch (b) {
    case Buttons::OK:
    case Buttons::OKCancel: return Answer::OK;
    case Buttons::YesNo:
    case Buttons::YesNoCancel: return Answer::Yes;
    case Buttons::RetryCancel: return Answer::Retry;
    case Buttons::AbortRetryIgnore: return Answer::Abort;
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new set of buttons is left out.
    return Answer::OK;
}
} // namespace

QString AppTitle() { return QStringLiteral("VORN"); }

namespace {

// A copy of MsgBox's arguments, as the caller has long gone on when the box is shown.
struct HeldBox {
    QString text;
    Buttons buttons;
    Icon icon;
    QString title;
};

// The boxes may be shown only when both counts are zero; each is a count because holds can nest.
struct Holding {
    int held = 0; // transactions open
    int kept = 0; // BoxesKept alive
    std::vector<HeldBox> boxes;
    std::function<void(const QString&)> check;
};

Holding& holding()
{
    // Never destroyed: a connection closed as the program ends still asks.
    static Holding* const h = new Holding;
    return *h;
}

// Every box passes here on its way to the prompter in force.
class Gate final : public Prompter {
public:
    Answer MsgBox(const QString& text, Buttons buttons, Icon icon, const QString& title) override
    {
        // An OK box asks nothing: told once the database is free.
        if (holding().held > 0 && buttons == Buttons::OK) {
            // The caller gets OK at once, before the user has seen the text.
            holding().boxes.push_back({text, buttons, icon, title});
            return Answer::OK;
        }
        checkHeld(text);
        return current()->MsgBox(text, buttons, icon, title);
    }
    bool InputBox(const QString& prompt, const QString& title, const QString& defaultValue,
                  QString& value) override
    {
        checkHeld(prompt);
        return current()->InputBox(prompt, title, defaultValue, value);
    }
    QString OpenFileName(const QString& title, const QString& startPath, const QString& filter) override
    {
        checkHeld(title);
        return current()->OpenFileName(title, startPath, filter);
    }
    QString SaveFileName(const QString& title, const QString& proposedPath, const QString& filter) override
    {
        checkHeld(title);
        return current()->SaveFileName(title, proposedPath, filter);
    }
    QString ExistingFolder(const QString& title, const QString& startPath) override
    {
        checkHeld(title);
        return current()->ExistingFolder(title, startPath);
    }
    bool PrinterSetup() override
    {
        // This dialog brings no text of its own, so the check is given a fixed one.
        checkHeld(QStringLiteral("Printer set-up"));
        return current()->PrinterSetup();
    }

private:
    static void checkHeld(const QString& text)
    {
        if (holding().held > 0 && holding().check)
            holding().check(text);
    }
};

} // namespace

// The gate holds no prompter but asks current() at each call, so a reference kept from here stays
// good after setPrompter.
Prompter& prompter()
{
    static Gate gate;
    return gate;
}

BoxesKept::BoxesKept() : mark_(holding().boxes.size()) { ++holding().kept; }

BoxesKept::~BoxesKept()
{
    // The count must drop first, or ShowHeldBoxes would still see this object and show nothing.
    // With nested objects, only the last to end shows the boxes.
    --holding().kept;
    ShowHeldBoxes();
}

void BoxesKept::Forget()
{
    // Boxes queued before this object began stay: with a mark of 2 and 5 boxes queued, the last 3
    // go. The test keeps resize from adding blank boxes.
    if (holding().boxes.size() > mark_)
        holding().boxes.resize(mark_);
}

void HoldBoxes() { ++holding().held; }

void FreeBoxes()
{
    // A call without a matching HoldBoxes leaves the count at zero.
    if (holding().held > 0)
        --holding().held;
}

bool BoxesHeld() { return holding().held > 0; }

void ShowHeldBoxes()
{
    Holding& h = holding();
    if (h.held > 0 || h.kept > 0)
        return;
    // Called where a transaction ends, in a destructor too: a box that
    // fails to show must not end the program.
    try {
        // Both counts are tested again for each box, because showing one may run code that opens a
        // transaction or makes a BoxesKept. The rest then wait for a later call.
        while (!h.boxes.empty() && h.held == 0 && h.kept == 0) {
            const HeldBox box = h.boxes.front();
            // Taken off the queue before it is shown, so neither an exception nor a nested call
            // can show it twice.
            h.boxes.erase(h.boxes.begin());
            current()->MsgBox(box.text, box.buttons, box.icon, box.title);
        }
    } catch (const std::exception&) {
    }
}

void SetHeldBoxCheck(std::function<void(const QString& text)> check) { holding().check = std::move(check); }

// The caller owns the prompter returned. Boxes still queued go to whichever prompter is in force
// when they are shown. A null argument puts the console back.
std::unique_ptr<Prompter> setPrompter(std::unique_ptr<Prompter> p)
{
    std::unique_ptr<Prompter> old = std::move(current());
    current() = p ? std::move(p) : std::make_unique<ConsolePrompter>();
    return old;
}

void Message(const QString& text) { prompter().MsgBox(text, Buttons::OK, Icon::None, AppTitle()); }

Answer DefaultAnswer(Buttons buttons, Icon icon)
{
    // Only this pair answers No: YesNo with Icon::Exclamation gives Yes, and so does YesNoCancel
    // with Icon::Question.
    if (buttons == Buttons::YesNo && icon == Icon::Question)
        return Answer::No;
    return firstButton(buttons);
}

Answer ConsolePrompter::MsgBox(const QString& text, Buttons buttons, Icon icon, const QString& title)
{
    const Answer a = DefaultAnswer(buttons, icon);
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (buttons == Buttons::OK) {
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(title.isEmpty() ? AppTitle() : title),
                     qUtf8Printable(shown));
    } else {
        // Indexed by Answer, so the order must match that enumeration: Answer::No is 3, and
        // names[3] is "No".
        static const char* const names[] = {"OK", "Cancel", "Yes", "No", "Retry", "Abort", "Ignore"};
        std::fprintf(stderr, "%s: %s [no one to answer: %s]\n",
                     qUtf8Printable(title.isEmpty() ? AppTitle() : title), qUtf8Printable(shown),
                     names[static_cast<int>(a)]);
    }
    std::fflush(stderr);
    return a;
}

bool ConsolePrompter::InputBox(const QString& prompt, const QString&, const QString&, QString& value)
{
    std::fprintf(stderr, "%s: %s (no answer: cancelled)\n", qUtf8Printable(AppTitle()),
                 qUtf8Printable(prompt));
    // The proposed default is not taken as an answer; the caller sees a cancel.
    value.clear();
    return false;
}

QString ConsolePrompter::OpenFileName(const QString&, const QString&, const QString&) { return {}; }
QString ConsolePrompter::SaveFileName(const QString&, const QString&, const QString&) { return {}; }
QString ConsolePrompter::ExistingFolder(const QString&, const QString&) { return {}; }
bool ConsolePrompter::PrinterSetup() { return false; }

Answer ScriptedPrompter::MsgBox(const QString& text, Buttons buttons, Icon icon, const QString& title)
{
    // Recorded before the queue is looked at, so an onRequest callback can still queue the answer
    // to this very box.
    record({Kind::Box, text, title, buttons, icon, {}});
    // Unlike DefaultAnswer, an unscripted yes-or-no question is answered Yes here.
    if (answers.empty())
        return firstButton(buttons);
    Answer a = answers.front();
    answers.pop_front();
    return a;
}

bool ScriptedPrompter::InputBox(const QString& prompt, const QString& title,
                                const QString& defaultValue, QString& value)
{
    record({Kind::Input, prompt, title, Buttons::OKCancel, Icon::None, defaultValue});
    // A queued null is used up and cancels this one box; an empty text that is not null is a real
    // answer.
    if (inputs.empty() || inputs.front().isNull()) {
        if (!inputs.empty())
            inputs.pop_front();
        value.clear();
        return false;
    }
    value = inputs.front();
    inputs.pop_front();
    return true;
}

namespace {
// Open, save and folder dialogs share one queue, so a test lists its paths in the order the
// dialogs will appear.
QString takeFile(std::deque<QString>& files)
{
    if (files.empty())
        return {};
    QString f = files.front();
    files.pop_front();
    return f;
}
} // namespace

QString ScriptedPrompter::OpenFileName(const QString& title, const QString& startPath, const QString&)
{
    record({Kind::OpenFile, title, {}, Buttons::OKCancel, Icon::None, startPath});
    return takeFile(files);
}

QString ScriptedPrompter::SaveFileName(const QString& title, const QString& proposedPath, const QString&)
{
    record({Kind::SaveFile, title, {}, Buttons::OKCancel, Icon::None, proposedPath});
    return takeFile(files);
}

QString ScriptedPrompter::ExistingFolder(const QString& title, const QString& startPath)
{
    record({Kind::Folder, title, {}, Buttons::OKCancel, Icon::None, startPath});
    return takeFile(files);
}

bool ScriptedPrompter::PrinterSetup()
{
    record({Kind::Printer, {}, {}, Buttons::OKCancel, Icon::None, {}});
    if (printer.empty())
        return false;
    bool b = printer.front();
    printer.pop_front();
    return b;
}

void ScriptedPrompter::record(Request request)
{
    requests.push_back(std::move(request));
    // The callback's reference points into `requests`: it is good only until another request is
    // recorded or the list is cleared.
    if (onRequest)
        onRequest(requests.back());
}

QStringList ScriptedPrompter::messages() const
{
    QStringList out;
    for (const Request& r : requests)
        if (r.kind == Kind::Box)
            out << r.text;
    return out;
}

ScopedScriptedPrompter::ScopedScriptedPrompter()
{
    auto p = std::make_unique<ScriptedPrompter>();
    // setPrompter takes ownership, so this plain pointer is kept for access; it is valid while the
    // scripted prompter stays installed.
    p_ = p.get();
    previous_ = setPrompter(std::move(p));
}

// The scripted prompter that setPrompter hands back is dropped here and destroyed. Nested objects
// must end in reverse order for the right one to return.
ScopedScriptedPrompter::~ScopedScriptedPrompter() { setPrompter(std::move(previous_)); }

} // namespace platform
