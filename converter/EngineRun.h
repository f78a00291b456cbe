#pragma once

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace rendolia::front {

// The engine's process of the moment, for the front's end-of-run handler;
// 0 while there is none.
extern volatile sig_atomic_t RunningEngine;

// Starts Program with Words as the front's child, its standard error on
// ErrorOutput (-1: the front's own); it dies with the front. -1 (errno set)
// when it cannot be started.
pid_t StartEngine(const std::string &Program, const std::vector<std::string> &Words, int ErrorOutput = -1);

// The wait status of the front's child Child once it has ended; nothing when
// it cannot be waited for.
std::optional<int> WaitForEnd(pid_t Child);

// An engine started before its words are sure, so that its start and the
// reading of its source overlap. Its messages wait in a pipe until the words
// prove right: kept, they pass on and the run goes on; dropped, the engine and
// everything it started end before anything else runs, and its messages are
// lost.
class TEarlyEngine final {
public:
    // Whether the system lets the front follow such an engine: its end and
    // the processes it leaves behind.
    static bool Possible();

    TEarlyEngine() = default;
    ~TEarlyEngine();
    TEarlyEngine(const TEarlyEngine &) = delete;
    TEarlyEngine &operator=(const TEarlyEngine &) = delete;

    bool Start(const std::string &Program, const std::vector<std::string> &Words);
    // Reads its messages into the held ones until Enough says they suffice,
    // it ends, or Limit passes: the messages held so far.
    const std::string &Hold(const std::function<bool(std::string_view)> &Enough, std::chrono::milliseconds Limit);
    // Passes its messages on, the held ones first, until it ends: its wait
    // status.
    std::optional<int> Keep();
    void Drop();

private:
    pid_t FChild = -1;
    int FMessages = -1; // the pipe's reading end
    int FEnd = -1;      // readable once the engine has ended
    std::string FHeld;  // read from the pipe, not yet passed on
};

} // namespace rendolia::front
