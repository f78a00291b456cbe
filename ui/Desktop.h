#pragma once

#include <QString>

class QWidget;

namespace rendolia {

// Everything the window asks of the desktop besides its own controls: message
// boxes, file dialogs and sound. Tests put a recorder in its place.
class IDesktop {
public:
    virtual ~IDesktop() = default;
    // A modal box with the text and an OK button, captioned with the application title.
    virtual void ShowMessage(QWidget *Parent, const QString &Text) = 0;
    virtual void ShowError(QWidget *Parent, const QString &Text) = 0;
    // The chosen file's full path, or empty text when the user cancels.
    virtual QString ChooseSourceFile(QWidget *Parent, const QString &Title, const QString &Filter) = 0;
    // Starts playing a wave file and returns at once; nothing when not Enabled.
    virtual void PlaySoundCue(const QString &FileName, bool Enabled) = 0;
};

// The real desktop: Qt's message boxes and file dialogs, Qt Multimedia for sound.
class TDesktop final : public IDesktop {
public:
    void ShowMessage(QWidget *Parent, const QString &Text) override;
    void ShowError(QWidget *Parent, const QString &Text) override;
    QString ChooseSourceFile(QWidget *Parent, const QString &Title, const QString &Filter) override;
    void PlaySoundCue(const QString &FileName, bool Enabled) override;
};

// "Description (a, b)|*.a;*.b|..." as Qt's file dialogs take it: "Description (*.a *.b);;...",
// one pattern list per entry.
QString QtFileFilter(const QString &Filter);

} // namespace rendolia
