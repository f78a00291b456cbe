#include "SoundCue.h"

#include "SoundModule.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QPointer>
#include <QThread>

namespace rendolia {

namespace {

// On the sound thread: the module, loaded at the first cue, and its player.
class TModulePlayer final : public QObject {
public:
    TModulePlayer(const QString &ModulePath, TSoundCue *Owner, std::function<void()> Missing)
        : FLibrary(ModulePath), FOwner(Owner), FMissing(std::move(Missing))
    {
    }

    void Play(const QString &FileName)
    {
        if (!FPlay && !FFailed) {
            FPlay = reinterpret_cast<TPlaySoundFunction>(FLibrary.resolve(PlaySoundSymbol));
            FFailed = !FPlay;
        }
        if (FPlay)
            FPlay(FileName, this);
        else
            QMetaObject::invokeMethod(FOwner, FMissing, Qt::QueuedConnection);
    }

private:
    QLibrary FLibrary;
    QPointer<TSoundCue> FOwner;
    std::function<void()> FMissing;
    TPlaySoundFunction FPlay = nullptr;
    bool FFailed = false;
};

} // namespace

TSoundCue::TSoundCue(const QString &ModulePath, std::function<void()> Beep, QObject *Parent)
    : QObject(Parent), FModulePath(ModulePath), FBeep(std::move(Beep))
{
}

TSoundCue::~TSoundCue()
{
    if (!FThread)
        return;
    FThread->quit();
    FThread->wait();
}

QString TSoundCue::DefaultModulePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/rendolia_sound.so");
}

void TSoundCue::Play(const QString &FileName)
{
    if (!FThread) {
        FThread = new QThread(this);
        FThread->setObjectName(QStringLiteral("Sound"));
        FPlayer = new TModulePlayer(FModulePath, this, [this] { ModuleMissing(); });
        FPlayer->moveToThread(FThread);
        connect(FThread, &QThread::finished, FPlayer, &QObject::deleteLater);
        FThread->start();
    }
    auto *Player = static_cast<TModulePlayer *>(FPlayer);
    QMetaObject::invokeMethod(Player, [Player, FileName] { Player->Play(FileName); }, Qt::QueuedConnection);
}

void TSoundCue::ModuleMissing()
{
    if (FBeep)
        FBeep();
}

} // namespace rendolia
