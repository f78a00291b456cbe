// The engine's log as the progress meter reads it, in slices cut anywhere
// (the first byte says where): whatever the numbers, the share and the time
// left stay within what the window can show.
#include "ProgressMeter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    if (Size == 0)
        return 0;
    const size_t Slice = Data[0] % 64 + 1;
    rendolia::TProgressMeter Meter;
    int Before = -1;
    for (size_t At = 1; At < Size; At += Slice) {
        Meter.Feed(QByteArray(reinterpret_cast<const char *>(Data + At), qsizetype(std::min(Slice, Size - At))));
        const int Percent = Meter.Percent();
        const int Left = Meter.SecondsLeft();
        if (Percent < Before || Percent > 99 || Left < -1 || Left > rendolia::TProgressMeter::MaxSecondsLeft)
            __builtin_trap();
        Before = Percent;
    }
    return 0;
}
