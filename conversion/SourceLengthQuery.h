#pragma once

#include <QObject>
#include <QString>

class QProcess;

namespace rendolia {

// Asks the converter how long a source lasts (its account of the source, as
// it opens it for a conversion of nothing), without waiting for the answer. One question at
// a time: a new one ends the one before.
class TSourceLengthQuery final : public QObject {
    Q_OBJECT
public:
    explicit TSourceLengthQuery(QObject *Parent = nullptr);
    ~TSourceLengthQuery() override;
    TSourceLengthQuery(const TSourceLengthQuery &) = delete;
    TSourceLengthQuery &operator=(const TSourceLengthQuery &) = delete;

    void Ask(const QString &Converter, const QString &Source);
    // Ends the question going on; nothing is sent for it.
    void Cancel();

signals:
    // Seconds above zero; not sent when the converter tells no length.
    void Known(const QString &Source, double Seconds);

private:
    void LetGo(QProcess *Process);

    QProcess *FProcess = nullptr; // the question going on
};

} // namespace rendolia
