#pragma once
// The program's windows with an O.K. button that store nothing typed, and
// why: the sweeps of every editor the menus open pass them by.
#include <QString>

#include <map>

inline const std::map<QString, QString>& NotEditors()
{
    static const std::map<QString, QString> windows{
        {QStringLiteral("publish::frmPublish"), QStringLiteral("its O.K. starts a publish run; it stores nothing typed")},
        {QStringLiteral("vrn_changes::frmApprovalList"),
         QStringLiteral("the completion list: its O.K. closes it, its boxes choose what it lists")},
    };
    return windows;
}
