// Start-up, idle memory and closing of the program against three references
// started in turns on the same X display (e.g. under `xvfb-run -a` with a window
// manager): the same window's widgets with no logic, a bare Qt window and a Qt
// window with one line of text.
//   bench_window [runs] [program] [widget reference] [bare reference] [text reference]
// Start-up is the time from the start of the process to its first window mapped,
// seen as the display's own MapNotify; closing is the time from the window
// manager's close request to the process' exit. Medians of all runs; the CPU
// time the process spent up to its window mapped is the figure to trust on a
// busy machine. The ratios are medians of the ratios within each round.
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using TClock = std::chrono::steady_clock;

double MsSince(TClock::time_point Start)
{
    return std::chrono::duration<double, std::milli>(TClock::now() - Start).count();
}

struct TSample {
    double StartMs = 0;
    double CpuMs = 0; // of all its threads, to the window mapped: steady on a busy machine
    double CloseMs = 0;
    long RssKiB = 0;
};

class TDisplay {
public:
    TDisplay()
    {
        FConnection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(FConnection))
            return;
        FRoot = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data->root;
        const uint32_t Mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(FConnection, FRoot, XCB_CW_EVENT_MASK, &Mask);
        FProtocols = Atom("WM_PROTOCOLS");
        FDeleteWindow = Atom("WM_DELETE_WINDOW");
        FPidAtom = Atom("_NET_WM_PID");
        xcb_flush(FConnection);
        FReady = true;
    }
    ~TDisplay() { xcb_disconnect(FConnection); }
    bool Ready() const { return FReady; }

    void Drain()
    {
        while (xcb_generic_event_t *Event = xcb_poll_for_event(FConnection))
            std::free(Event);
    }

    // The first top-level window of the process mapped; its time from Start.
    std::optional<std::pair<xcb_window_t, double>> WaitForMap(pid_t Pid, TClock::time_point Start)
    {
        pollfd Readable{xcb_get_file_descriptor(FConnection), POLLIN, 0};
        while (MsSince(Start) < 20000) {
            while (xcb_generic_event_t *Event = xcb_poll_for_event(FConnection)) {
                const double At = MsSince(Start);
                const uint8_t Type = Event->response_type & 0x7f;
                xcb_window_t Window = 0;
                if (Type == XCB_MAP_NOTIFY) {
                    Window = reinterpret_cast<xcb_map_notify_event_t *>(Event)->window;
                } else if (Type == XCB_CREATE_NOTIFY) {
                    Window = reinterpret_cast<xcb_create_notify_event_t *>(Event)->window;
                    // Mapped before it was watched: seen now, a little late.
                    if (!Watch(Window))
                        Window = 0;
                }
                std::free(Event);
                if (Window && PidOf(Window) == Pid)
                    return std::make_pair(Window, At);
            }
            if (xcb_connection_has_error(FConnection))
                return std::nullopt;
            poll(&Readable, 1, 100);
        }
        return std::nullopt;
    }

    void RequestClose(xcb_window_t Window)
    {
        xcb_client_message_event_t Message{};
        Message.response_type = XCB_CLIENT_MESSAGE;
        Message.format = 32;
        Message.window = Window;
        Message.type = FProtocols;
        Message.data.data32[0] = FDeleteWindow;
        Message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(FConnection, false, Window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&Message));
        xcb_flush(FConnection);
    }

private:
    // A window manager maps a window inside its frame, where the root sees only the
    // frame mapped: each new top-level window tells of its own map.
    // True when the window was mapped already.
    bool Watch(xcb_window_t Window)
    {
        const uint32_t Mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(FConnection, Window, XCB_CW_EVENT_MASK, &Mask);
        xcb_get_window_attributes_reply_t *Reply =
            xcb_get_window_attributes_reply(FConnection, xcb_get_window_attributes(FConnection, Window), nullptr);
        const bool Mapped = Reply && Reply->map_state != XCB_MAP_STATE_UNMAPPED;
        std::free(Reply);
        return Mapped;
    }

    xcb_atom_t Atom(const char *Name)
    {
        const auto Reply = xcb_intern_atom_reply(FConnection, xcb_intern_atom(FConnection, 0, std::strlen(Name), Name), nullptr);
        const xcb_atom_t Result = Reply ? Reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(Reply);
        return Result;
    }

    pid_t PidOf(xcb_window_t Window)
    {
        const auto Cookie = xcb_get_property(FConnection, 0, Window, FPidAtom, XCB_ATOM_CARDINAL, 0, 1);
        xcb_get_property_reply_t *Reply = xcb_get_property_reply(FConnection, Cookie, nullptr);
        pid_t Pid = -1;
        if (Reply && xcb_get_property_value_length(Reply) == 4)
            Pid = static_cast<pid_t>(*static_cast<uint32_t *>(xcb_get_property_value(Reply)));
        std::free(Reply);
        return Pid;
    }

    xcb_connection_t *FConnection = nullptr;
    xcb_window_t FRoot = 0;
    xcb_atom_t FProtocols = 0, FDeleteWindow = 0, FPidAtom = 0;
    bool FReady = false;
};

double CpuMs(pid_t Pid)
{
    double Total = 0;
    for (const auto &Task : std::filesystem::directory_iterator("/proc/" + std::to_string(Pid) + "/task")) {
        std::ifstream Stat(Task.path() / "schedstat");
        double Ns = 0;
        if (Stat >> Ns)
            Total += Ns / 1e6;
    }
    return Total;
}

long ResidentKiB(pid_t Pid)
{
    std::ifstream Status("/proc/" + std::to_string(Pid) + "/status");
    for (std::string Line; std::getline(Status, Line);)
        if (Line.rfind("VmRSS:", 0) == 0)
            return std::atol(Line.c_str() + 6);
    return -1;
}

std::optional<TSample> RunOnce(TDisplay &Display, const std::string &Program)
{
    Display.Drain();
    char *Argv[] = {const_cast<char *>(Program.c_str()), nullptr};
    pid_t Pid = 0;
    const auto Start = TClock::now();
    if (posix_spawn(&Pid, Program.c_str(), nullptr, nullptr, Argv, environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", Program.c_str());
        return std::nullopt;
    }
    TSample Sample;
    const auto Mapped = Display.WaitForMap(Pid, Start);
    if (Mapped) {
        Sample.StartMs = Mapped->second;
        Sample.CpuMs = CpuMs(Pid);
        // Idle: the first paint and whatever the program does after it are over.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        Sample.RssKiB = ResidentKiB(Pid);
        const auto Close = TClock::now();
        Display.RequestClose(Mapped->first);
        int Status = 0;
        waitpid(Pid, &Status, 0);
        Sample.CloseMs = MsSince(Close);
        if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
            std::fprintf(stderr, "%s ended with status %d\n", Program.c_str(), Status);
        return Sample;
    }
    std::fprintf(stderr, "%s showed no window\n", Program.c_str());
    kill(Pid, SIGKILL);
    waitpid(Pid, nullptr, 0);
    return std::nullopt;
}

double Median(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    const size_t Mid = Values.size() / 2;
    return Values.size() % 2 ? Values[Mid] : (Values[Mid - 1] + Values[Mid]) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
    const int Runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    struct TSubject {
        const char *Name;
        std::string Path;
        std::vector<TSample> Samples;
    };
    // The program first; each reference after it, the widget reference the one to match.
    TSubject Subjects[] = {{"program", argc > 2 ? argv[2] : RENDOLIA_PROGRAM, {}},
                           {"widgets", argc > 3 ? argv[3] : WIDGET_WINDOW, {}},
                           {"bare", argc > 4 ? argv[4] : BARE_WINDOW, {}},
                           {"text", argc > 5 ? argv[5] : LABEL_WINDOW, {}}};
    TDisplay Display;
    if (!Display.Ready()) {
        std::fprintf(stderr, "no X display: run it under xvfb-run -a or with DISPLAY set\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // One unmeasured run of each fills the file cache.
    for (TSubject &Subject : Subjects)
        if (!RunOnce(Display, Subject.Path))
            return 1;
    // Each round starts with the next subject: none always follows the same one.
    const size_t Count = std::size(Subjects);
    for (int I = 0; I < Runs; ++I)
        for (size_t J = 0; J < Count; ++J) {
            TSubject &Subject = Subjects[(I + J) % Count];
            const auto Sample = RunOnce(Display, Subject.Path);
            if (!Sample)
                return 1;
            Subject.Samples.push_back(*Sample);
        }
    const std::string Title = std::to_string(Runs) + " runs each, medians";
    std::printf("%-22s", Title.c_str());
    for (const TSubject &Subject : Subjects)
        std::printf(" %11s", Subject.Name);
    for (const TSubject &Subject : Subjects)
        if (&Subject != Subjects)
            std::printf("  %7s", ("/" + std::string(Subject.Name)).c_str());
    std::printf("\n");
    const auto Row = [&](const char *Name, auto Of, const char *Unit) {
        std::printf("%-22s", Name);
        for (const TSubject &Subject : Subjects) {
            std::vector<double> Values;
            for (const TSample &Sample : Subject.Samples)
                Values.push_back(Of(Sample));
            std::printf(" %7.1f %s", Median(Values), Unit);
        }
        // The median of each round's ratio: the load of a shared machine drifts
        // between rounds more than within one.
        for (const TSubject &Subject : Subjects) {
            if (&Subject == Subjects)
                continue;
            std::vector<double> Ratios;
            for (int I = 0; I < Runs; ++I)
                Ratios.push_back(Of(Subjects[0].Samples[I]) / Of(Subject.Samples[I]));
            std::printf("  %6.2fx", Median(Ratios));
        }
        std::printf("\n");
    };
    Row("exec to window mapped", [](const TSample &S) { return S.StartMs; }, "ms ");
    Row("CPU time to mapped", [](const TSample &S) { return S.CpuMs; }, "ms ");
    Row("idle memory (VmRSS)", [](const TSample &S) { return double(S.RssKiB) / 1024.0; }, "MiB");
    Row("close to exit", [](const TSample &S) { return S.CloseMs; }, "ms ");
    return 0;
}
