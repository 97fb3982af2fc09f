#pragma once
// Stored texts in boxes that limit typing.
#include <QString>

class QLineEdit;

namespace vrn_main {

// Shows a stored text whole in a box, whatever its typing limit: while the
// text is longer than the limit the box takes up to the text's length, so an
// edit starts from the whole value and may shorten it or change it within
// that length; a text within the limit leaves the limit as designed.
void ShowWhole(QLineEdit* box, const QString& text);

// Makes a box as wide as the widest value it takes ("-32768") and no wider,
// so that its value stands beside its caption rather than at the far end of
// a box that a layout stretched, maybe past the window's edge.
void SizeToValues(QLineEdit* box, const QString& widest);
// The same for a box of a 16-bit number field.
void SizeToShortNumbers(QLineEdit* box);

} // namespace vrn_main
