#include "FileIcon.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace rendolia {

namespace {

class TFileIconEngine final : public QIconEngine {
public:
    TFileIconEngine(const QMap<int, QString> &Files, TDisabledLook Look, bool Keep, const QColor &Tint)
        : FFiles(Files), FLook(Look), FKeep(Keep), FTint(Tint)
    {
    }

    QPixmap pixmap(const QSize &Size, QIcon::Mode Mode, QIcon::State) override
    {
        if (!Size.isValid() || Size.isEmpty() || FFiles.isEmpty())
            return {};
        const quint64 Key = quint64(Size.width()) << 34 | quint64(Size.height()) << 4 | quint64(Mode);
        if (const auto Kept = FKept.constFind(Key); Kept != FKept.cend())
            return *Kept;
        QPixmap Picture = Mode == QIcon::Normal || Mode == QIcon::Active ? Normal(Size) : Styled(Size, Mode);
        if (FKeep)
            FKept.insert(Key, Picture);
        return Picture;
    }

    void paint(QPainter *Painter, const QRect &Rect, QIcon::Mode Mode, QIcon::State State) override
    {
        const qreal Ratio = Painter->device() ? Painter->device()->devicePixelRatio() : 1.0;
        Painter->drawPixmap(Rect, pixmap(Rect.size() * Ratio, Mode, State));
    }

    QSize actualSize(const QSize &Size, QIcon::Mode, QIcon::State) override
    {
        const int Side = SideFor(Size);
        return Side > 0 ? QSize(Side, Side).scaled(Size.boundedTo(QSize(Side, Side)), Qt::KeepAspectRatio) : QSize();
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> Sizes;
        for (const int Side : FFiles.keys())
            Sizes << QSize(Side, Side);
        return Sizes;
    }

    QIconEngine *clone() const override { return new TFileIconEngine(FFiles, FLook, FKeep, FTint); }
    QString key() const override { return QStringLiteral("rendolia-file-icon"); }
    bool isNull() override { return FFiles.isEmpty(); }

private:
    // The smallest picture that covers the size, or the largest there is.
    int SideFor(const QSize &Size) const
    {
        for (auto File = FFiles.cbegin(); File != FFiles.cend(); ++File)
            if (File.key() >= Size.width() && File.key() >= Size.height())
                return File.key();
        return FFiles.isEmpty() ? 0 : FFiles.lastKey();
    }

    QPixmap Normal(const QSize &Size) const
    {
        QImage Image = QImageReader(FFiles.value(SideFor(Size))).read();
        if (Image.isNull())
            return {};
        const QSize Fit = Image.size().scaled(Size.boundedTo(Image.size()), Qt::KeepAspectRatio);
        if (Fit != Image.size())
            Image = Image.scaled(Fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (FTint.isValid()) {
            Image.convertTo(QImage::Format_ARGB32_Premultiplied);
            QPainter Painter(&Image);
            Painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            Painter.fillRect(Image.rect(), FTint);
        }
        return QPixmap::fromImage(std::move(Image));
    }

    QPixmap Styled(const QSize &Size, QIcon::Mode Mode) const
    {
        const QPixmap Plain = Normal(Size);
        if (Plain.isNull())
            return {};
        const QStyleOption Option;
        const QPixmap Grey = QApplication::style()->generatedIconPixmap(Mode, Plain, &Option);
        if (Mode != QIcon::Disabled || FLook != TDisabledLook::Faded)
            return Grey;
        QPixmap Faded(Plain.size());
        Faded.setDevicePixelRatio(Plain.devicePixelRatio());
        Faded.fill(Qt::transparent);
        QPainter Painter(&Faded);
        Painter.setOpacity(0.3);
        Painter.drawPixmap(0, 0, Grey);
        Painter.end();
        return Faded;
    }

    const QMap<int, QString> FFiles;
    const TDisabledLook FLook;
    const bool FKeep;
    const QColor FTint;
    QHash<quint64, QPixmap> FKept;
};

} // namespace

QIcon FileIcon(const QMap<int, QString> &FilesBySide, TDisabledLook Look, bool KeepPictures, const QColor &Tint)
{
    return QIcon(new TFileIconEngine(FilesBySide, Look, KeepPictures, Tint));
}

} // namespace rendolia
