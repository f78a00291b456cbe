#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QThread;

namespace rendolia {

// Plays the sound cues through the sound module (Qt Multimedia), loaded on the
// first cue and run on a thread of its own: the window never waits on the audio
// system. Where the module cannot be loaded, each cue is the given beep.
class TSoundCue final : public QObject {
    Q_OBJECT
public:
    TSoundCue(const QString &ModulePath, std::function<void()> Beep, QObject *Parent = nullptr);
    ~TSoundCue() override;
    TSoundCue(const TSoundCue &) = delete;
    TSoundCue &operator=(const TSoundCue &) = delete;

    // Returns at once; a wave file that cannot be played is simply not heard.
    void Play(const QString &FileName);
    // Hands the cues asked for so far to the module, then ends the sound thread
    // and waits for its end; a beep in place of a cue is posted by then. A later
    // cue starts the thread again.
    void Finish();

private:
    void ModuleMissing();

    QString FModulePath;
    std::function<void()> FBeep;
    QThread *FThread = nullptr;
    QObject *FPlayer = nullptr; // lives on FThread
};

} // namespace rendolia
