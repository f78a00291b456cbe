#pragma once

#include <QLibrary>
#include <QMutex>
#include <QString>

namespace rendolia {

// A module of the program folder, loaded at its first use rather than at
// start-up, and kept to the program's end: the one function it exports. A
// module that cannot be loaded stays unloaded; it is tried once. Safe to use
// from any thread.
class TModuleLoader final {
public:
    TModuleLoader(const QString &Path, const char *Symbol);
    TModuleLoader(const TModuleLoader &) = delete;
    TModuleLoader &operator=(const TModuleLoader &) = delete;

    // The exported function, or none with the reason in Error.
    template <typename TFunction>
    TFunction Function(QString *Error = nullptr)
    {
        return reinterpret_cast<TFunction>(Resolve(Error));
    }
    QString Path() const { return FLibrary.fileName(); }

private:
    QFunctionPointer Resolve(QString *Error);

    QMutex FMutex;
    QLibrary FLibrary;
    const char *FSymbol;
    bool FTried = false;
    QFunctionPointer FFunction = nullptr;
    QString FError;
};

} // namespace rendolia
