#include "StoredValues.h"

#include "extFunc.h"

namespace rendolia {

int NumberOf(const QString &Text, const TSetting &Setting)
{
    return ReadDecimalInt32(Text, true).value_or(Setting.Default);
}

} // namespace rendolia
