#pragma once

#include <QLabel>
#include <QPushButton>

namespace rendolia {

// A label that shows as much of its text as its width allows, elided at the
// end, so that a long text never widens the fixed-size window.
class TElidedLabel final : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override;
    // Whether the text as shown (an access key's "&" is not shown) is wider than the label.
    bool IsCut() const;

protected:
    void paintEvent(QPaintEvent *Event) override;
};

// A push button whose caption is elided to the button's width in the same way.
class TElidedButton final : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    QSize HintFor(const QString &Text) const;
};

} // namespace rendolia
