#pragma once

#include "FormatTable.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class QProcess;

namespace rendolia {

// The encoder names of an engine's "-encoders" listing.
QSet<QString> ParseEncoderListing(const QByteArray &Listing);

// The encoders a format needs of which the engine has none; empty when the
// format is offered.
QStringList MissingEncoders(const TOutputFormat &Format, const QSet<QString> &Encoders);

// Asks the converter which encoders its engine has ("-hide_banner -encoders"),
// without waiting for the answer.
class TEncoderQuery final : public QObject {
    Q_OBJECT
public:
    explicit TEncoderQuery(QObject *Parent = nullptr);
    ~TEncoderQuery() override;
    TEncoderQuery(const TEncoderQuery &) = delete;
    TEncoderQuery &operator=(const TEncoderQuery &) = delete;

    void Ask(const QString &Converter);

signals:
    // Not sent when the converter gives no listing: nothing is then known to be missing.
    void Known(const QSet<QString> &Encoders);

private:
    QProcess *FProcess = nullptr;
};

} // namespace rendolia
