#pragma once
// What the files of the process editor's window share: each tab's code is in
// a file of its own (frmProcedure*.cpp).
#include "platform/ui/textreviser.h"
#include "users/rights.h"

#include <QString>
#include <exception>

namespace vrn_quality::procedure_parts {

// Where the window's errors are said to come from.
inline QString Where() { return QStringLiteral("Form frmProcedure"); }

inline const vrn_users::AccessFlagsType& rights() { return vrn_users::AccessFlags; }

inline QString describe(const std::exception& e) { return QString::fromLocal8Bit(e.what()); }

// One of the window's revision-marked text boxes.
inline platform::TextReviser* reviser(const char* name, QWidget* parent, int height)
{
    auto* r = new platform::TextReviser(parent);
    r->setObjectName(QLatin1String(name));
    r->setMinimumWidth(600);
    r->setFixedHeight(height);
    return r;
}

} // namespace vrn_quality::procedure_parts
