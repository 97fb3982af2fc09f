#pragma once
// What the sweeps of every editor the menus open know of the program's
// windows: which are shown, which take entries, and the windows with an O.K.
// button that store nothing typed (with why), which they pass by.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QWidget>

#include <map>
#include <set>

inline const std::map<QString, QString>& NotEditors()
{
    static const std::map<QString, QString> windows{
        {QStringLiteral("publish::frmPublish"), QStringLiteral("its O.K. starts a publish run; it stores nothing typed")},
        {QStringLiteral("vrn_changes::frmApprovalList"),
         QStringLiteral("the completion list: its O.K. closes it, its boxes choose what it lists")},
    };
    return windows;
}

// Whether a window has a box the user can type into or a check box to mark:
// with an O.K. or Save, it keeps what the user entered.
inline bool TakesEntries(QWidget* w)
{
    for (QLineEdit* e : w->findChildren<QLineEdit*>())
        if (!e->isReadOnly() && e->isEnabled())
            return true;
    for (QPlainTextEdit* e : w->findChildren<QPlainTextEdit*>())
        if (!e->isReadOnly() && e->isEnabled())
            return true;
    return !w->findChildren<QCheckBox*>().isEmpty();
}

// The program's windows shown now: its forms are named as it names them.
inline std::set<QWidget*> FormsShown()
{
    std::set<QWidget*> shown;
    for (QWidget* w : QApplication::allWidgets())
        if (w->isVisible()
            && (w->objectName().startsWith(QLatin1String("frm")) || w->objectName().startsWith(QLatin1String("wiz"))))
            shown.insert(w);
    return shown;
}
