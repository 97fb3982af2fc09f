#pragma once
// Input boxes that ask for a number, read by the number boxes' reader
// (ReadNumber, ReadWholeNumber in core/helpers.h) with the same messages.
#include <QString>
#include <QtGlobal>
#include <functional>

namespace vrn_main {

// "<caption> must be a number from <least> to <most>": a number box's text
// beyond what its type holds (ReadNumberBox's refusal for it).
QString NumberOutOfRangeText(const QString& caption, const QString& least, const QString& most);

// Asks until the answer is a whole number within [least, most] against which
// `refusal` (when given) has no text, e.g. an ID that names no item; every
// refusal is shown (ReadWholeNumberBox's box, or the text) and the box asks
// again with the refused answer. False, the value untouched, on Cancel or an
// empty answer.
bool AskWholeNumber(const QString& prompt, const QString& title, const QString& caption, qint64 least, qint64 most,
                    qint64& value, const std::function<QString(qint64)>& refusal = {});
// The same for any number (ReadNumberBox); `typed` receives the answer as typed, trimmed.
bool AskNumber(const QString& prompt, const QString& title, const QString& caption, float& value, QString& typed);

} // namespace vrn_main
