#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace rendolia {

// An error with a text for the user; raised by the core, shown by the window.
class TRendoliaError : public std::runtime_error {
public:
    explicit TRendoliaError(const QString &Message) : std::runtime_error(Message.toStdString()) {}
    // An error that the window words in its own language: its kept text Key filled
    // with Values. Message is the English wording, for anything else that shows it.
    TRendoliaError(int Key, const QStringList &Values, const QString &Message)
        : std::runtime_error(Message.toStdString()), FKey(Key), FValues(Values)
    {
    }
    QString Text() const { return QString::fromUtf8(what()); }
    int Key() const { return FKey; }
    const QStringList &Values() const { return FValues; }

private:
    int FKey = 0;
    QStringList FValues;
};

} // namespace rendolia
