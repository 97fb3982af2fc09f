#include "core/ui/boxes.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVariant>
#include <algorithm>
#include <limits>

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

void SizeToValues(QLineEdit* box, const QString& widest)
{
    if (!box)
        return;
    // As the box measures its own text: the text, its margins, the caret.
    const QFontMetrics fm = box->fontMetrics();
    const QMargins margins = box->textMargins();
    const QSize text(fm.horizontalAdvance(widest + QLatin1Char(' ')) + margins.left() + margins.right() + 4 + 1,
                     box->sizeHint().height());
    QStyleOptionFrame option;
    option.initFrom(box);
    option.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    box->setFixedWidth(box->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, box).width());
}

void SizeToShortNumbers(QLineEdit* box)
{
    SizeToValues(box, QString::number(std::numeric_limits<qint16>::min()));
}

} // namespace vrn_main
