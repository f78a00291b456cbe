#pragma once

#include <QString>
#include <stdexcept>

namespace rendolia {

// An error with a text for the user; raised by the core, shown by the window.
class TRendoliaError : public std::runtime_error {
public:
    explicit TRendoliaError(const QString &Message) : std::runtime_error(Message.toStdString()) {}
    QString Text() const { return QString::fromUtf8(what()); }
};

} // namespace rendolia
