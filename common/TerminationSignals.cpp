#include "TerminationSignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rendolia {

namespace {

constexpr std::array<int, 3> Handled{SIGTERM, SIGINT, SIGHUP};
int Sockets[2] = {-1, -1};

// Only async-signal-safe calls here: the rest happens in the event loop.
void OnSignal(int Signal)
{
    const int SavedErrno = errno;
    const unsigned char Byte = static_cast<unsigned char>(Signal);
    [[maybe_unused]] const ssize_t Written = ::write(Sockets[0], &Byte, 1);
    errno = SavedErrno;
}

} // namespace

TTerminationSignals::TTerminationSignals(QObject *Parent)
    : QObject(Parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, Sockets) != 0)
        return;
    FNotifier = new QSocketNotifier(Sockets[1], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TTerminationSignals::ReadSignal);
    struct sigaction Action {};
    Action.sa_handler = OnSignal;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESTART;
    for (int Signal : Handled)
        ::sigaction(Signal, &Action, nullptr);
}

TTerminationSignals::~TTerminationSignals()
{
    if (!FNotifier)
        return;
    delete FNotifier;
    struct sigaction Action {};
    Action.sa_handler = SIG_DFL;
    sigemptyset(&Action.sa_mask);
    for (int Signal : Handled)
        ::sigaction(Signal, &Action, nullptr);
    ::close(Sockets[0]);
    ::close(Sockets[1]);
    Sockets[0] = Sockets[1] = -1;
}

void TTerminationSignals::ReadSignal()
{
    unsigned char Byte = 0;
    while (::read(Sockets[1], &Byte, 1) == 1)
        emit Received(Byte);
}

} // namespace rendolia
