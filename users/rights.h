#pragma once
// The 29 rights of a user ([User] columns u..., a..., e..., d...), the copy
// of the signed-in user's rights, and the layout of the rights grid.
#include "data/user.h"

#include <QString>
#include <array>
#include <functional>

namespace vrn_users {

// The signed-in user's rights.
using AccessFlagsType = dba::UserRights;

// Set once per run, by the login; all False before it.
extern AccessFlagsType AccessFlags;

// One rights column: its name in [User], its member (in a record and in
// AccessFlags alike), and what a new user gets.
struct RightColumn {
    const char* column;
    bool dba::UserRights::*right;
    bool newUserDefault;
};
constexpr int RightsCount = 29;
// The rights in column order.
const std::array<RightColumn, RightsCount>& RightColumns();

// Copies the user's 29 rights into AccessFlags.
void SetAccess(const dba::UserRecord& user);

// Gives the record the rights and companion fields ([Auditor], [ChangePW],
// [DefaultApprove]) of a new user, or those of the user whose [ID] is
// copySource (-1 or an unknown [ID]: the defaults). Other fields stay.
dba::UserRecord GetDefaultUserRights(dba::UserRecord& user, qint32 copySource);

// True when the signed-in user holds the right; otherwise tells the user so.
// Administrative commands test it themselves, whatever state their menu is in.
bool CheckRight(bool AccessFlagsType::*right);

// Re-applies the main window's menus from AccessFlags; the shell installs it.
void SetMenuRightsHook(std::function<void()> apply);
void ReapplyMenuRights();

// The rows of the rights grid: a caption and, for each of the grid columns
// Use, Add, Edit and Delete, the rights column the cell edits (null: "N/A").
enum class RightCell { Use = 0, Add, Edit, Delete };
struct AccessRightRow {
    const char* key;
    const char* caption;
    std::array<bool dba::UserRecord::*, 4> cells;
};
constexpr int AccessRightRows = 18;
const std::array<AccessRightRow, AccessRightRows>& AccessRightArea();

} // namespace vrn_users
