// tarnwick: the cleaning engine on the command line.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

#include "../engine/cleaning_engine.h"
#include "../framework/file.h"
#include "../res/version.h"
#include "command_line.h"
#include "console_host.h"
#include "json_lines.h"
#include "output_stream.h"
#include "platform.h"
#include "preopened_top_folder.h"
#include "progress_line.h"
#include "run_reporter.h"
#include "run_summary.h"
#include "stop_signals.h"

namespace {

enum ExitCode { kExitDone = 0, kExitFailures = 1, kExitUsage = 2 };

RunModes ModesOf(const CommandLine& line)
{
    RunModes modes;
    modes.dryRun = line.dryRun;
    modes.trash = line.trash;
    modes.limitAge = line.limitAge;
    if (line.limitAge) modes.modifiedAfter = MomentBefore(std::time(nullptr), line.olderThan);
    // A call per deleted file for its size only when a flag shows sizes.
    modes.measureSizes = line.summary || line.json;
    // A name must not pass for a line of its own, nor reach a terminal raw.
    modes.quotePaths = true;
    // Whoever can make "Cleaning Log.txt" here must not be able to have the
    // run overwrite another file through it, nor block it for good.
    modes.regularLogFile = true;
    modes.logFileName = line.logFile;
    modes.jobs = line.jobs > 0 ? line.jobs : std::min(ProcessorCount(), TARNWICK_MOST_DEFAULT_JOBS);
    return modes;
}

int RefuseRoot(const CString& directory)
{
    std::fprintf(stderr, "tarnwick: refusing to clean %s: it is %s\n", ShownArgument(directory).c_str(),
                 kFileSystemRootName);
    return kExitUsage;
}

// The log file is written after the walk: say what became of the run.
std::string LogFileFailure(const CFileException& error, const CommandLine& line)
{
    const char* done = line.dryRun             ? "nothing was changed"
                       : StopSignals::Caught() ? "the cleaning was done up to the stop"
                                               : "the cleaning was done";
    return std::string("cannot write the log file ") + error.GetErrorMessage().str() + " (" + done + ")";
}

// The run's own end, when a signal stopped it.
std::string StopMessage() { return std::string("stopped by ") + StopSignals::Name(); }

// The run itself: kExitUsage when the engine refused an empty DIRECTORY,
// kExitFailures when the log file could not be written.
int RunEngine(CleaningEngine& engine, const CommandLine& line, OutputStream& out, JsonLines* json,
              ProgressLine* progress)
{
    if (progress) progress->Start();
    int status = kExitDone;
    try {
        if (!engine.OnStartCleaning()) status = kExitUsage;
    } catch (const CFileException& error) {
        out.Flush();
        const std::string message = LogFileFailure(error, line);
        ProgressLine::Pause pause(progress);
        std::fprintf(stderr, "tarnwick: %s\n", message.c_str());
        if (json) json->Error(message);
        status = kExitFailures;
    }
    if (progress) progress->Stop();
    return status;
}

// After the run: what stopped it, the last lines, the summaries, and the
// exit status, which a signal decides when one stopped the run.
int ReportEnd(int status, const CommandLine& line, OutputStream& out, JsonLines* json, const RunSummary& summary)
{
    if (StopSignals::Caught()) {
        out.Flush();  // the lines first, also in one shared file
        std::fprintf(stderr, "tarnwick: %s\n", StopMessage().c_str());
        if (json) json->Error(StopMessage());
        status = StopSignals::ExitStatus();
    }
    if (json) json->Summary(summary, out.Failed() && status == kExitDone ? kExitFailures : status);
    if (!out.Flush()) {
        // A reader that went away (`| head`) is no error to shout about.
        if (out.Error() != EPIPE) std::fprintf(stderr, "tarnwick: standard output: %s\n", std::strerror(out.Error()));
        if (status == kExitDone) status = kExitFailures;
    }
    if (line.summary) summary.Print(stderr);
    return status;
}

int Clean(CommandLine& line, FileSystem& system)
{
    CleaningOptions& options = line.options;
    // Opened once: the refusal of a root and the run look at the same folder.
    PreopenedTopFolder files(system, options.m_strDirectory);
    if (files.IsFileSystemRoot()) return RefuseRoot(options.m_strDirectory);

    OutputStream out(stdout);
    // The progress line: only for a person watching standard error.
    const bool progressWanted = !line.json && IsTerminal(stderr);
    std::unique_ptr<ProgressLine> progress;
    if (progressWanted) progress = std::make_unique<ProgressLine>(stderr, line.dryRun, line.summary);
    ProgressLine* sharedTerminal = progress && IsTerminal(stdout) ? progress.get() : nullptr;

    ConsoleLog log(line.json || line.quiet ? nullptr : &out, options.m_bLogToFile != 0, sharedTerminal);
    ConsoleHost host(out, stderr, progress.get());
    RunSummary summary(line.dryRun, line.trash);
    std::unique_ptr<JsonLines> json;
    if (line.json) json = std::make_unique<JsonLines>(out);
    RunReporter reporter(out, stderr, summary, json.get(), progress.get());

    CleaningEngine engine(options, log, host, files);
    engine.SetRunModes(ModesOf(line), &reporter);

    int status = RunEngine(engine, line, out, json.get(), progress.get());
    if (status == kExitUsage) return status;
    if (host.ErrorCount() > 0 || reporter.FailureCount() > 0) status = kExitFailures;
    return ReportEnd(status, line, out, json.get(), summary);
}

int Clean(CommandLine& line)
{
    // Before anything is opened: from here on a signal stops the run at
    // its next entry, and the run still reports everything it did.
    StopSignals::Catch();
    // A dry run with --trash walks as the trash run would, past the trash
    // directories; it never moves anything, and no trash is made for it.
    std::unique_ptr<FileSystem> files = OpenCommandLineFileSystem(line.trash);
    int status = Clean(line, *files);
    std::fflush(stdout);
    std::fflush(stderr);
    StopSignals::RunReported(status);
    return status;
}

}  // namespace

int main(int argc, char* argv[])
{
    PrepareProcess();
    CommandLine line = ParseCommandLine(argc, argv);
    switch (line.action) {
    case CommandLine::Action::Help: std::fputs(kHelp.c_str(), stdout); return kExitDone;
    case CommandLine::Action::Version: std::printf("tarnwick %s\n", TARNWICK_VERSION_STRING); return kExitDone;
    case CommandLine::Action::UsageError:
        std::fprintf(stderr, "tarnwick: %s (try '" TARNWICK_COMMAND " --help')\n",
                     static_cast<const char*>(line.error));
        return kExitUsage;
    case CommandLine::Action::Clean: break;
    }
    // Every spelling of a root, before anything is opened; the open top
    // folder is checked again (Clean), which a swapped link cannot pass.
    const CString& directory = line.options.m_strDirectory;
    if (!directory.IsEmpty() && IsFileSystemRoot(directory)) return RefuseRoot(directory);
    if (!directory.IsEmpty() && IsInVersionControlRecords(directory)) {
        std::fprintf(stderr, "tarnwick: refusing to clean %s: it is inside a version-control system's records\n",
                     ShownArgument(directory).c_str());
        return kExitUsage;
    }
    try {
        return Clean(line);
    } catch (const std::bad_alloc&) {
        // The lines written so far still leave with the buffer at the exit.
        std::fprintf(stderr, "tarnwick: out of memory: the run was stopped\n");
        return kExitFailures;
    }
}
