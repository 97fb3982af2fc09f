#include "core/ui/boxes.h"

#include <QLineEdit>
#include <QVariant>
#include <algorithm>

namespace vrn_main {

namespace {
// The limit a box was built with, kept beside it the first time it shows a
// stored text, so that a box shown again starts from its own limit.
const char* const DesignedLimit = "vornDesignedLimit";
} // namespace

void ShowWhole(QLineEdit* box, const QString& text)
{
    if (!box)
        return;
    QVariant designed = box->property(DesignedLimit);
    if (!designed.isValid()) {
        designed = box->maxLength();
        box->setProperty(DesignedLimit, designed);
    }
    box->setMaxLength(std::max(designed.toInt(), int(text.size())));
    box->setText(text);
}

} // namespace vrn_main
