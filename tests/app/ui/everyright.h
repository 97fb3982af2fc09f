#pragma once
// A site with one process, signed in as ADMIN with every right, a scripted
// prompter and no browser: every registered menu command then opens what it
// opens, and nothing waits on a box.
#include "../../publish/publishfixture.h"
#include "app/ui/frmMain.h"
#include "core/registry.h"
#include "core/services.h"
#include "platform/prompter.h"
#include "users/rights.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QTimer>

#include <exception>
#include <functional>

class EveryRightSite {
public:
    // `settings`: further assignments to the settings row.
    explicit EveryRightSite(const QString& settings) : site_(settings)
    {
        site_.db().exec(QStringLiteral("INSERT INTO [Quality Procedures] ([ID], [Title]) VALUES (5, 'Purchasing')"));
        vrn_main::Session.CurrentUserName = QStringLiteral("ADMIN");
        dba::SetSignedInUser(QStringLiteral("ADMIN"));
        for (const vrn_users::RightColumn& right : vrn_users::RightColumns())
            vrn_users::AccessFlags.*right.right = true;
        vrn_main::InstallBrowser([](const QString&) {});
    }
    ~EveryRightSite()
    {
        delete vrn_main::frmMain::instance();
        vrn_main::InstallBrowser({});
        vrn_users::AccessFlags = vrn_users::AccessFlagsType{};
    }
    // Runs every menu command but those that end the program and those
    // `skip` names, each dialog it opens shown to `seen` and then closed;
    // the names of the commands run.
    static QStringList RunEveryCommand(const std::function<void(QDialog*)>& seen,
                                       const std::function<bool(const QString&)>& skip = {})
    {
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            if (seen)
                seen(dialog);
            dialog->reject();
            if (dialog->isVisible())
                dialog->hide();
        });
        watch.start();
        QStringList commands;
        for (const vrn_main::MenuItem& item : vrn_main::MenuTree()) {
            const QString name = QLatin1String(item.name);
            if (item.kind != vrn_main::MenuItem::Kind::Command || name == QLatin1String("mnuFileExit")
                || name == QLatin1String("mnuChangeDatabase") || (skip && skip(name)))
                continue;
            const auto command = vrn_main::Features().Command(name);
            if (!command)
                continue;
            commands << name;
            try {
                command();
            } catch (const std::exception&) {
            }
            QCoreApplication::processEvents();
        }
        return commands;
    }

    EveryRightSite(const EveryRightSite&) = delete;
    EveryRightSite& operator=(const EveryRightSite&) = delete;

private:
    publishtest::Site site_;
    platform::ScopedScriptedPrompter boxes_;
};
