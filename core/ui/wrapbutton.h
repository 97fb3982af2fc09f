#pragma once
// A push button whose caption wraps onto further lines where its window is
// narrow: a long caption never makes its window wider than the screen, nor
// stretches the boxes beside it past the window's edge.
#include <QPushButton>

namespace vrn_main {

class WrappingButton : public QPushButton {
public:
    explicit WrappingButton(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The room between the caption and the button's edge.
    int padding() const;
};

} // namespace vrn_main
