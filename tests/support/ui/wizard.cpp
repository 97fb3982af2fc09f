/*
 * Sets the wizard's boxes directly and moves between pages by mouse clicks, so the button's own
 * handling runs.
 */
#include "ui/wizard.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace testsupport {

void WalkToCompanyPage(vrn_main::wizStartup& w, const QString& databaseFolder, const QString& outputFolder)
{
    QTest::mouseClick(w.opt[0], Qt::LeftButton);
    QTest::mouseClick(w.cmdNext, Qt::LeftButton);
    // Each folder is set before the click that leaves its page.
    w.Dir1->setText(databaseFolder);
    QTest::mouseClick(w.cmdNext, Qt::LeftButton);
    w.Dir2->setText(outputFolder);
    QTest::mouseClick(w.cmdNext, Qt::LeftButton);
}

void FillCompany(vrn_main::wizStartup& w)
{
    // Clicks nothing afterwards: the test itself decides when to leave the page.
    w.Text2_0->setText(QStringLiteral("Ann Smith"));
    w.Text2_1->setText(QStringLiteral("Acme Łódź"));
    w.Text2_2->setPlainText(QStringLiteral("1 High Street\nTown"));
    w.Text2_3->setText(QStringLiteral("ann@acme.example"));
}

} // namespace testsupport
