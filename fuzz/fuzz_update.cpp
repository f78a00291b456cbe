// An update server's answer of any text: parsed as the checker parses it, and
// its version compared with the running one.
#include "CheckUpdate.h"
#include "HTTPThread.h"
#include "extFunc.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    static rendolia::TFetchContext Fetch{QString()}; // nothing is fetched here
    static rendolia::TMyCheckUpdate Checker(Fetch, QStringLiteral("http://127.0.0.1/update"),
                                            QStringLiteral("0.1.1.11"), QString());
    const QString Body = QString::fromUtf8(reinterpret_cast<const char *>(Data), qsizetype(Size));
    rendolia::TMyCheckUpdate::HTTPDone(QString(), Body, QString());
    QString Text = Body;
    rendolia::GetTagValue(Text, QStringLiteral("version"), true);
    rendolia::IsNewerVersion(Body, QStringLiteral("1.2.3.4"));
    rendolia::IsNewerVersion(QStringLiteral("1.2.3.4"), Body);
    return 0;
}
