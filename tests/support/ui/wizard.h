#pragma once
// The first-run wizard walked as a user would.
#include "app/ui/wizStartup.h"

#include <QString>

namespace testsupport {

// Chooses a new database and clicks Next through its folder and the output
// folder (typed into their boxes); the wizard then shows the company page.
void WalkToCompanyPage(vrn_main::wizStartup& w, const QString& databaseFolder, const QString& outputFolder);
// Fills the four required company details ("Acme Łódź" and its contact).
void FillCompany(vrn_main::wizStartup& w);

} // namespace testsupport
