#pragma once

#include "ConversionQueue.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace rendolia {

// The choices a list is converted with, as the window keeps them in its settings.
struct TListChoices {
    QString Extension; // the format's
    QString Size;      // the size box's text
    int Quality = 0;
    QString SizeLimit; // "16 MB", or empty for none
};

// A list as it outlives the program: its files, each where it stood, and its choices.
struct TListState {
    TListChoices Choices;
    QList<TQueueItem> Items;
};

// Larger than any list a user makes; a file past these is no list of ours.
inline constexpr qint64 MaxListStateBytes = 32 * 1024 * 1024;
inline constexpr int MaxListFiles = 100000;

QByteArray ListStateBytes(const TListState &State);
// The list Bytes hold, or none, with Why in a few words, when they are damaged or hold
// what no list of this program holds (a path that is relative, has a line break, ...).
std::optional<TListState> ParseListState(const QByteArray &Bytes, QString *Why);

} // namespace rendolia
