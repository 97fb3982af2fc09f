#pragma once
// A site with one process, signed in as ADMIN with every right, a scripted
// prompter and no browser: every registered menu command then opens what it
// opens, and nothing waits on a box.
#include "../../publish/publishfixture.h"
#include "app/ui/frmMain.h"
#include "core/services.h"
#include "platform/prompter.h"
#include "users/rights.h"

class EveryRightSite {
public:
    // `settings`: further assignments to the settings row.
    explicit EveryRightSite(const QString& settings) : site_(settings)
    {
        site_.db().exec(QStringLiteral("INSERT INTO [Quality Procedures] ([ID], [Title]) VALUES (5, 'Purchasing')"));
        vrn_main::Session.CurrentUserName = QStringLiteral("ADMIN");
        dba::SetSignedInUser(QStringLiteral("ADMIN"));
        for (const vrn_users::RightColumn& right : vrn_users::RightColumns())
            vrn_users::AccessFlags.*right.flag = true;
        vrn_main::InstallBrowser([](const QString&) {});
    }
    ~EveryRightSite()
    {
        delete vrn_main::frmMain::instance();
        vrn_main::InstallBrowser({});
        vrn_users::AccessFlags = vrn_users::AccessFlagsType{};
    }
    EveryRightSite(const EveryRightSite&) = delete;
    EveryRightSite& operator=(const EveryRightSite&) = delete;

private:
    publishtest::Site site_;
    platform::ScopedScriptedPrompter boxes_;
};
