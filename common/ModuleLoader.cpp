#include "ModuleLoader.h"

namespace rendolia {

TModuleLoader::TModuleLoader(const QString &Path, const char *Symbol) : FLibrary(Path), FSymbol(Symbol) {}

QFunctionPointer TModuleLoader::Resolve(QString *Error)
{
    QMutexLocker Lock(&FMutex);
    if (!FTried) {
        FTried = true;
        FFunction = FLibrary.resolve(FSymbol);
        if (!FFunction)
            FError = FLibrary.errorString();
    }
    if (!FFunction && Error)
        *Error = FError;
    return FFunction;
}

} // namespace rendolia
