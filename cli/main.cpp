// tarnwick: the cleaning engine on the command line.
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
#include "progress_line.h"
#include "run_reporter.h"
#include "run_summary.h"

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
    return modes;
}

int Clean(CommandLine& line)
{
    CleaningOptions& options = line.options;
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
    if (line.json) json = std::make_unique<JsonLines>(out, line.dryRun, line.trash);
    RunReporter reporter(out, stderr, summary, json.get(), progress.get());

    // A dry run with --trash walks as the trash run would, past the trash
    // directories; it never moves anything, and no trash is made for it.
    std::unique_ptr<FileSystem> files = OpenCommandLineFileSystem(line.trash);
    CleaningEngine engine(options, log, host, *files);
    engine.SetRunModes(ModesOf(line), &reporter);

    if (progress) progress->Start();
    int status = kExitDone;
    try {
        if (!engine.OnStartCleaning()) status = kExitUsage;
    } catch (const CFileException& error) {
        out.Flush();
        CString message;
        message.Format("cannot write the log file %s", static_cast<const char*>(error.GetErrorMessage()));
        ProgressLine::Pause pause(progress.get());
        std::fprintf(stderr, "tarnwick: %s\n", static_cast<const char*>(message));
        if (json) json->Error(message.str());
        status = kExitFailures;
    }
    if (progress) progress->Stop();
    if (status == kExitUsage) return status;
    if (host.ErrorCount() > 0 || reporter.FailureCount() > 0) status = kExitFailures;
    if (json) {
        int final = out.Failed() ? kExitFailures : status;
        json->Summary(summary, final);
    }
    if (!out.Flush()) {
        // A reader that went away (`| head`) is no error to shout about.
        if (out.Error() != EPIPE) std::fprintf(stderr, "tarnwick: standard output: %s\n", std::strerror(out.Error()));
        status = kExitFailures;
    }
    if (line.summary) summary.Print(stderr);
    return status;
}

}  // namespace

int main(int argc, char* argv[])
{
    PrepareProcess();
    CommandLine line = ParseCommandLine(argc, argv);
    switch (line.action) {
    case CommandLine::Action::Help:
        std::fputs(kHelp.c_str(), stdout);
        return kExitDone;
    case CommandLine::Action::Version:
        std::printf("tarnwick %s\n", TARNWICK_VERSION_STRING);
        return kExitDone;
    case CommandLine::Action::UsageError:
        std::fprintf(stderr, "tarnwick: %s (try '" TARNWICK_COMMAND " --help')\n",
                     static_cast<const char*>(line.error));
        return kExitUsage;
    case CommandLine::Action::Clean:
        break;
    }
    const CString& directory = line.options.m_strDirectory;
    if (!directory.IsEmpty() && IsFileSystemRoot(directory)) {
        std::fprintf(stderr, "tarnwick: refusing to clean '%s': it is %s\n", static_cast<const char*>(directory),
                     kFileSystemRootName);
        return kExitUsage;
    }
    if (!directory.IsEmpty() && IsInVersionControlRecords(directory)) {
        std::fprintf(stderr, "tarnwick: refusing to clean '%s': it is inside a version-control system's records\n",
                     static_cast<const char*>(directory));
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
