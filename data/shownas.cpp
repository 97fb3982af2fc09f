// The question of whose value to keep, in the words of the window that
// shows the row.
#include "data/shown.h"

namespace dba {

const ShownRow& ShownRow::ShowAs(const QString& column, const QString& label,
                                 std::function<QString(const QString& plain)> value) const
{
    if (shown::Entry* entry = shown::Kept(id_))
        entry->as.insert(column, {label, std::move(value)});
    return *this;
}

Whose AskWhoseValue(const shown::Entry* shown, const QString& column, const QString& theirs, const QString& mine)
{
    const auto as = shown ? shown->as.constFind(column) : QHash<QString, shown::Entry::As>::const_iterator();
    if (!shown || as == shown->as.constEnd())
        return AskWhoseValue(column, theirs, mine);
    const auto text = [&as](const QString& plain) { return as->value ? as->value(plain) : plain; };
    return AskWhoseValue(as->label.isEmpty() ? column : as->label, text(theirs), text(mine));
}

} // namespace dba
