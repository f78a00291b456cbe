#pragma once

#include <QObject>
#include <QStringList>

namespace rendolia {

// One window per user session: the first start owns the session bus name
// com.rendolia.Rendolia; a later start hands its files to that window, which
// takes them and comes to the front.
class TSingleInstance final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.rendolia.Rendolia")
public:
    // True when this start owns the name now (or there is no session bus to ask).
    bool Claim();
    // Hands the files (full paths) to the window that owns the name; false when
    // no window took them, and this start opens a window of its own.
    static bool HandOver(const QStringList &Files);

public slots:
    // Called over the bus by a later start.
    void Open(const QStringList &Files);

signals:
    void FilesHanded(const QStringList &Files);
};

} // namespace rendolia
