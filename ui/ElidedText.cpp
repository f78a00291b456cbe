#include "ElidedText.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace rendolia {

namespace {

// Room for the ellipsis and a letter or two.
const QString Shortest = QStringLiteral("M\u2026");

// The text as a label with an access key shows it: "&x" is an underlined x, "&&" one "&".
QString WithoutAccessKey(const QString &Text)
{
    QString Shown;
    for (qsizetype I = 0; I < Text.size(); ++I) {
        if (Text[I] == u'&' && I + 1 < Text.size())
            ++I;
        Shown += Text[I];
    }
    return Shown;
}

} // namespace

bool TElidedLabel::IsCut() const
{
    const QString Shown = buddy() ? WithoutAccessKey(text()) : text();
    return fontMetrics().horizontalAdvance(Shown) > contentsRect().width() - 2 * margin();
}

QSize TElidedLabel::minimumSizeHint() const
{
    const QSize Hint = QLabel::minimumSizeHint();
    return {std::min(Hint.width(), fontMetrics().horizontalAdvance(Shortest) + 2 * margin()), Hint.height()};
}

void TElidedLabel::paintEvent(QPaintEvent *Event)
{
    const QRect Room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    if (!IsCut()) {
        QLabel::paintEvent(Event);
        return;
    }
    QPainter Painter(this);
    Painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    // A label for a box shows its access key, as the label itself does.
    const int Mnemonic = buddy() ? Qt::TextShowMnemonic : 0;
    Painter.drawText(Room, static_cast<int>(alignment()) | Qt::TextSingleLine | Mnemonic,
                     fontMetrics().elidedText(text(), Qt::ElideRight, Room.width(), Mnemonic));
}

QSize TElidedButton::HintFor(const QString &Text) const
{
    QStyleOptionButton Option;
    initStyleOption(&Option);
    Option.text = Text;
    const QSize Content(fontMetrics().horizontalAdvance(Text)
                            + (icon().isNull() ? 0 : iconSize().width() + 4),
                        std::max(fontMetrics().height(), iconSize().height()));
    return style()->sizeFromContents(QStyle::CT_PushButton, &Option, Content, this);
}

QSize TElidedButton::minimumSizeHint() const
{
    const QSize Hint = QPushButton::minimumSizeHint();
    return {std::min(Hint.width(), HintFor(Shortest).width()), Hint.height()};
}

void TElidedButton::paintEvent(QPaintEvent *Event)
{
    const int Spare = width() - HintFor(QString()).width();
    if (fontMetrics().horizontalAdvance(text()) <= Spare) {
        QPushButton::paintEvent(Event);
        return;
    }
    QStylePainter Painter(this);
    QStyleOptionButton Option;
    initStyleOption(&Option);
    Option.text = fontMetrics().elidedText(text(), Qt::ElideRight, std::max(Spare, 0), Qt::TextShowMnemonic);
    Painter.drawControl(QStyle::CE_PushButton, Option);
}

} // namespace rendolia
