#pragma once

#include <QByteArray>
#include <QString>

namespace rendolia {

// Where the converter's standard error of the last run is kept, in the user's
// cache folder; the folder is made when missing. Empty when it cannot be made.
QString ConverterLogPath();

// The line of a converter's log that says why it failed: the last line that
// is not a progress or summary line. Empty when there is none.
QString LastMeaningfulLine(const QByteArray &Log);

} // namespace rendolia
