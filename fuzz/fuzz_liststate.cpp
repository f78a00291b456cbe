// A kept list of any bytes: what is taken names only full, clean one-line
// paths, and writing it again gives the same list.
#include "ListState.h"

#include <QDir>

#include <cstddef>
#include <cstdint>

namespace {

bool Clean(const QString &Path, bool MayBeEmpty)
{
    if (Path.isEmpty())
        return MayBeEmpty;
    for (const QChar Char : Path)
        if (Char.unicode() < 0x20 || Char.unicode() == 0x7f)
            return false;
    return Path.startsWith(u'/') && QDir::cleanPath(Path) == Path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const QByteArray Bytes(reinterpret_cast<const char *>(Data), qsizetype(Size));
    const std::optional<rendolia::TListState> State = rendolia::ParseListState(Bytes, nullptr);
    if (!State)
        return 0;
    if (State->Choices.Quality < 0 || State->Choices.Quality > 10)
        __builtin_trap();
    for (const rendolia::TQueueItem &Item : State->Items)
        if (!Clean(Item.Source, false) || !Clean(Item.Output, true) || !Clean(Item.Made, true))
            __builtin_trap();
    const std::optional<rendolia::TListState> Again = rendolia::ParseListState(rendolia::ListStateBytes(*State), nullptr);
    if (!Again || Again->Items.size() != State->Items.size())
        __builtin_trap();
    for (qsizetype Index = 0; Index < State->Items.size(); ++Index)
        if (Again->Items[Index].Source != State->Items[Index].Source
            || Again->Items[Index].State != State->Items[Index].State)
            __builtin_trap();
    return 0;
}
