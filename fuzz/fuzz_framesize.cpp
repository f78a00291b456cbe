// A typed frame size of any text, with and without the first entry chosen.
#include "CommandLine.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const QString Text = QString::fromUtf8(reinterpret_cast<const char *>(Data), qsizetype(Size));
    for (bool First : {false, true}) {
        const QString Parsed = rendolia::ParseFrameSize(Text, First);
        // What is accepted is always plain "<width>x<height>" within the limits.
        if (!Parsed.isEmpty() && Parsed != u"-1") {
            const QStringList Sides = Parsed.split(u'x');
            if (Sides.size() != 2)
                __builtin_trap();
            for (const QString &Side : Sides) {
                bool Ok = false;
                const int Value = Side.toInt(&Ok);
                if (!Ok || Value < 51 || Value > 2000)
                    __builtin_trap();
            }
        }
    }
    return 0;
}
