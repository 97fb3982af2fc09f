#pragma once
// What an editor writes back for a box it filled from a stored value: the
// stored value itself while the box still shows what it was given. A box
// shows less than some values hold (a date without its time of day, a text
// cut to the box's typing limit), and an untouched box must not change them.
#include <QDateTime>
#include <QString>

namespace vrn_main {

// The text of a box with a typing limit (its maxLength), given `stored`.
inline QString KeptText(const QString& stored, const QString& boxText, int limit)
{
    return boxText == stored.left(limit) ? stored : boxText;
}

// A date read from a box that shows only the day: the stored date-time, its
// time of day included, while the day is the one stored.
inline QDateTime KeptDate(const QDateTime& stored, const QDateTime& typed)
{
    return typed.isValid() && stored.isValid() && typed.date() == stored.date() ? stored : typed;
}

} // namespace vrn_main
