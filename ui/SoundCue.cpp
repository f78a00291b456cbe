#include "SoundCue.h"

#include "ModuleLoader.h"
#include "SoundModule.h"

#include <QPointer>
#include <QThread>

namespace rendolia {

namespace {

// On the sound thread: the module, loaded at the first cue, and its player.
class TModulePlayer final : public QObject {
public:
    TModulePlayer(const QString &ModulePath, TSoundCue *Owner, std::function<void()> Missing)
        : FModule(ModulePath, PlaySoundSymbol), FOwner(Owner), FMissing(std::move(Missing))
    {
    }

    void Play(const QString &FileName)
    {
        if (const auto PlaySound = FModule.Function<TPlaySoundFunction>())
            PlaySound(FileName, this);
        else
            QMetaObject::invokeMethod(FOwner, FMissing, Qt::QueuedConnection);
    }

private:
    TModuleLoader FModule;
    QPointer<TSoundCue> FOwner;
    std::function<void()> FMissing;
};

} // namespace

TSoundCue::TSoundCue(const QString &ModulePath, std::function<void()> Beep, QObject *Parent)
    : QObject(Parent), FModulePath(ModulePath), FBeep(std::move(Beep))
{
}

TSoundCue::~TSoundCue()
{
    Finish();
}

void TSoundCue::Finish()
{
    if (!FThread)
        return;
    // Queued behind the cues asked for so far, so that each is handed on first.
    QMetaObject::invokeMethod(FPlayer, [Thread = FThread] { Thread->quit(); }, Qt::QueuedConnection);
    FThread->wait();
    delete FThread; // its player went with its end
    FThread = nullptr;
    FPlayer = nullptr;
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
