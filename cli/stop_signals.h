// The signals that ask a run to stop: SIGINT, SIGTERM and SIGHUP on POSIX
// systems; Ctrl+C, Ctrl+Break and the closing of the console on Windows.
//
// Caught, they do not end the process where it stands, which would drop
// the lines still in the output buffer (of files already deleted) and the
// log file. They only raise a flag: the run, which asks before each entry
// (RunListener::StopRequested), deletes nothing more, then writes
// every line, the log file and the summary as usual, and the process ends
// with the status a shell gives a program ended by that signal.
#pragma once

class StopSignals {
public:
    // From now on these signals only raise the flag. A signal that was
    // ignored when the program started (nohup, a background job) stays
    // ignored. On Windows the console's events raise it from the moment
    // the program is loaded; this only readies the run's end for them.
    static void Catch();
    // Whether one was caught; once true, it stays true.
    static bool Caught();
    // 128 + the signal's number: 130 (SIGINT, Ctrl+C, Ctrl+Break), 143
    // (SIGTERM), 129 (SIGHUP, the console closed); 0 when none was caught.
    static int ExitStatus();
    // What stopped the run, for its message: "SIGINT", "Ctrl+C"...
    static const char* Name();
    // Once the run has written all it will write and ends with `status`.
    // On Windows the process is ended as soon as the handler of a console
    // that closes returns; that handler waits for this call.
    static void RunReported(int status);
};
