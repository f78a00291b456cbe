#pragma once

// A list's states as words, so that a comparison shows which row stands where.
#include "ConversionQueue.h"

#include <QStringList>

namespace rendolia::test {

inline QString StateText(TQueueState State)
{
    switch (State) {
    case TQueueState::Waiting: return QStringLiteral("waiting");
    case TQueueState::Converting: return QStringLiteral("converting");
    case TQueueState::Converted: return QStringLiteral("converted");
    case TQueueState::Failed: return QStringLiteral("failed");
    case TQueueState::Skipped: return QStringLiteral("skipped");
    case TQueueState::Missing: return QStringLiteral("missing");
    }
    return QString();
}

inline QStringList States(const TConversionQueue &Queue)
{
    QStringList Result;
    for (int Row = 0; Row < Queue.Count(); ++Row)
        Result << StateText(Queue.At(Row).State);
    return Result;
}

} // namespace rendolia::test
