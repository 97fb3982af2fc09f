#pragma once
// Stored values as the editors' fields show them, for the question of whose
// value to keep (dba::ShownRow::ShowAs): a value in plain words in, the
// field's text out.
#include <QString>
#include <functional>

namespace vrn_main {

// A date as a date box shows it (BoxDateText): "24/12/2026".
QString ShownDate(const QString& plain);

// A linked record by its name: `nameColumn` of the row of `table` whose
// [ID] is the value; the value itself when no row has it.
std::function<QString(const QString& plain)> ShownByName(const QString& table, const QString& nameColumn);

} // namespace vrn_main
