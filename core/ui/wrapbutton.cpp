#include "core/ui/wrapbutton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace vrn_main {

namespace {
constexpr int TextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
}

WrappingButton::WrappingButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    // Taller than one line where its caption wraps.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum, QSizePolicy::PushButton);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrappingButton::padding() const
{
    return style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, this)
           + style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
}

QSize WrappingButton::sizeHint() const
{
    const int width = fontMetrics().size(Qt::TextShowMnemonic, text()).width() + 2 * padding();
    return {width, heightForWidth(width)};
}

QSize WrappingButton::minimumSizeHint() const
{
    // The longest word on a line of its own.
    int widest = 0;
    for (const QString& word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, fontMetrics().size(Qt::TextShowMnemonic, word).width());
    // As tall as one line: the layout gives it the height of its lines at
    // the width it gets.
    return {widest + 2 * padding(), sizeHint().height()};
}

int WrappingButton::heightForWidth(int width) const
{
    const QRect room(0, 0, std::max(1, width - 2 * padding()), 100000);
    return fontMetrics().boundingRect(room, TextFlags, text()).height() + 2 * padding();
}

void WrappingButton::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();
    p.drawControl(QStyle::CE_PushButton, option);
    const int pad = padding();
    p.drawItemText(rect().adjusted(pad, 0, -pad, 0), TextFlags, palette(), isEnabled(), caption,
                   QPalette::ButtonText);
}

} // namespace vrn_main
