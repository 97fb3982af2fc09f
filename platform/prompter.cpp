#include "platform/prompter.h"

#include <cstdio>

namespace platform {

namespace {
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
    return Answer::OK;
}
} // namespace

QString AppTitle() { return QStringLiteral("VORN"); }

Prompter& prompter() { return *current(); }

std::unique_ptr<Prompter> setPrompter(std::unique_ptr<Prompter> p)
{
    std::unique_ptr<Prompter> old = std::move(current());
    current() = p ? std::move(p) : std::make_unique<ConsolePrompter>();
    return old;
}

void Message(const QString& text) { prompter().MsgBox(text, Buttons::OK, Icon::None, AppTitle()); }

Answer DefaultAnswer(Buttons buttons, Icon icon)
{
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
    value.clear();
    return false;
}

QString ConsolePrompter::OpenFileName(const QString&, const QString&, const QString&) { return {}; }
QString ConsolePrompter::SaveFileName(const QString&, const QString&, const QString&) { return {}; }
QString ConsolePrompter::ExistingFolder(const QString&, const QString&) { return {}; }
bool ConsolePrompter::PrinterSetup() { return false; }

Answer ScriptedPrompter::MsgBox(const QString& text, Buttons buttons, Icon icon, const QString& title)
{
    requests.push_back({Kind::Box, text, title, buttons, icon, {}});
    if (answers.empty())
        return firstButton(buttons);
    Answer a = answers.front();
    answers.pop_front();
    return a;
}

bool ScriptedPrompter::InputBox(const QString& prompt, const QString& title,
                                const QString& defaultValue, QString& value)
{
    requests.push_back({Kind::Input, prompt, title, Buttons::OKCancel, Icon::None, defaultValue});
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
    requests.push_back({Kind::OpenFile, title, {}, Buttons::OKCancel, Icon::None, startPath});
    return takeFile(files);
}

QString ScriptedPrompter::SaveFileName(const QString& title, const QString& proposedPath, const QString&)
{
    requests.push_back({Kind::SaveFile, title, {}, Buttons::OKCancel, Icon::None, proposedPath});
    return takeFile(files);
}

QString ScriptedPrompter::ExistingFolder(const QString& title, const QString& startPath)
{
    requests.push_back({Kind::Folder, title, {}, Buttons::OKCancel, Icon::None, startPath});
    return takeFile(files);
}

bool ScriptedPrompter::PrinterSetup()
{
    requests.push_back({Kind::Printer, {}, {}, Buttons::OKCancel, Icon::None, {}});
    if (printer.empty())
        return false;
    bool b = printer.front();
    printer.pop_front();
    return b;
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
    p_ = p.get();
    previous_ = setPrompter(std::move(p));
}

ScopedScriptedPrompter::~ScopedScriptedPrompter() { setPrompter(std::move(previous_)); }

} // namespace platform
