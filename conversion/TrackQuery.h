#pragma once

#include "PathRules.h"
#include "TrackChoice.h"

#include <QObject>
#include <QString>

class QProcess;

namespace rendolia {

// Asks the converter front which sound and subtitle tracks a source has,
// without waiting for the answer. A new question drops the one before.
class TTrackQuery final : public QObject {
    Q_OBJECT
public:
    explicit TTrackQuery(QObject *Parent = nullptr);
    ~TTrackQuery() override;
    TTrackQuery(const TTrackQuery &) = delete;
    TTrackQuery &operator=(const TTrackQuery &) = delete;

    void Ask(const QString &Converter, const QString &Source, TPathStyle Style = NativePathStyle());
    // No answer comes for the question asked last.
    void Drop();

signals:
    void Known(const QString &Source, const QList<rendolia::TSourceTrack> &Tracks);
    // The front could not read the source, or took too long.
    void Unknown(const QString &Source);

private:
    QProcess *FProcess = nullptr;
};

} // namespace rendolia
