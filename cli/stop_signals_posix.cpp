#include "stop_signals.h"

#include <atomic>
#include <csignal>

namespace {

// The first signal caught; a lock-free atomic is safe to set in a handler.
std::atomic<int> s_caught{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

extern "C" void OnStopSignal(int signal)
{
    int none = 0;
    s_caught.compare_exchange_strong(none, signal);
}

const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

void StopSignals::Catch()
{
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    // Each handler runs with the others held back: two pending at once
    // would otherwise nest, and the later would be taken for the first.
    sigemptyset(&action.sa_mask);
    for (int signal : kStopSignals) sigaddset(&action.sa_mask, signal);
    // SA_RESTART: a write to standard output that the signal interrupts
    // goes on, instead of failing and losing the lines it carries.
    action.sa_flags = SA_RESTART;
    for (int signal : kStopSignals) {
        struct sigaction old;
        if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
}

bool StopSignals::Caught() { return s_caught.load() != 0; }

int StopSignals::ExitStatus()
{
    int signal = s_caught.load();
    return signal == 0 ? 0 : 128 + signal;
}

const char* StopSignals::Name()
{
    switch (s_caught.load()) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
    }
}

void StopSignals::RunReported(int) {}
