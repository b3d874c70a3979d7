// tarnwick: the cleaning engine on the command line.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <set>

#include "../engine/run/cleaning_engine.h"
#include "../engine/fs/platform_file_system.h"
#include "../framework/file.h"
#include "command_line.h"
#include "console_host.h"
#include "exclude_patterns.h"
#include "git_command.h"
#include "json_lines.h"
#include "output_stream.h"
#include "platform.h"
#include "preopened_top_folder.h"
#include "progress_line.h"
#include "project_guard.h"
#include "project_question.h"
#include "project_tally.h"
#include "walk_watch.h"
#include "run_reporter.h"
#include "run_summary.h"
#include "stop_signals.h"
#include "terminal_question.h"
#include "tracked_files.h"
#include "version.h"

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
    modes.measureSizes = line.summary || line.json || line.byProject;
    // A name must not pass for a line of its own, nor reach a terminal raw.
    modes.quotePaths = true;
    // Whoever can make "Cleaning Log.txt" here must not be able to have the
    // run overwrite another file through it, nor block it for good.
    modes.regularLogFile = true;
    modes.logFileName = line.logFile;
    modes.modern = line.modern;
    modes.alsoKinds = line.alsoKinds;
    modes.outputFolders = line.outputFolders;
    modes.excludes = line.excludes;
    // A folder its owner marked is never cleaned once any of the new flags
    // is given; without them the run is the one it always was, a look-up
    // per folder fewer.
    modes.keepMarkers = line.modern || line.alsoKinds != 0 || !line.outputFolders.empty() || !line.excludes.empty();
    modes.jobs = line.jobs > 0 ? line.jobs : std::min(ProcessorCount(), TARNWICK_MOST_DEFAULT_JOBS);
    return modes;
}

// Before a run that would take what a person set by hand.
void WarnOfUserSettings(const CommandLine& line)
{
    if ((line.alsoKinds & RuleBit(ProfileRule::UserSettings)) == 0) return;
    std::fprintf(stderr,
                 TARNWICK_COMMAND ": --also user-settings %s settings you set by hand: startup project, debugger "
                                  "arguments\n",
                 line.dryRun ? "would delete" : "deletes");
}

// After a walk that went to its end: each --exclude that kept nothing,
// most likely not the path its user meant. The exit status stays.
void WarnOfUnmatchedExcludes(const CommandLine& line, const CleaningEngine& engine)
{
    if (StopSignals::Caught()) return;
    const std::vector<bool>& matched = engine.ExcludesMatched();
    for (std::size_t i = 0; i < matched.size() && i < line.excludesTyped.size(); ++i)
        if (!matched[i])
            std::fprintf(stderr, TARNWICK_COMMAND ": --exclude %s matched nothing\n",
                         ShownArgument(line.excludesTyped[i]).c_str());
}

int RefuseRoot(const CString& directory)
{
    std::fprintf(stderr, TARNWICK_COMMAND ": refusing to clean %s: it is %s\n", ShownArgument(directory).c_str(),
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

std::string Count(std::uint64_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// How much a stopped run had done; the size only when sizes were read.
std::string WhatHadGone(const CommandLine& line, const RunSummary& summary)
{
    const Tally files = summary.Files();
    std::string size = line.summary || line.json || line.byProject ? " (" + HumanSize(files.bytes) + ")" : "";
    // What was logged and then not attempted, when anything was: each has its own line.
    const std::uint64_t unattemptedFiles = summary.NotAttemptedFiles();
    const std::uint64_t unattemptedFolders = summary.NotAttemptedFolders();
    const std::string left = unattemptedFiles + unattemptedFolders == 0
                                 ? ""
                                 : "; not attempted: " + Count(unattemptedFiles, "file", "files") + " and " +
                                       Count(unattemptedFolders, "folder", "folders");
    if (line.trash)
        return "interrupted after moving " + Count(files.count, "file", "files") + size + " and " +
               Count(summary.Folders(), "folder", "folders") + " to the trash" + left;
    return "interrupted after deleting " + Count(files.count, "file", "files") + size + " and removing " +
           Count(summary.Folders(), "folder", "folders") + left;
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
        std::fprintf(stderr, TARNWICK_COMMAND ": %s\n", message.c_str());
        if (json) json->Error(message);
        status = kExitFailures;
    }
    if (progress) progress->Stop();
    return status;
}

// What a run does by project: the tally it fills (--by-project, and the
// preview of --interactive), and after the question the projects chosen
// in the preview's map, outside which everything stays.
struct ProjectWork {
    ProjectTally* tally = nullptr;
    const ProjectMap* previewed = nullptr;
    const std::set<int>* chosen = nullptr;
};

// After the run: what stopped it, the last lines, the summaries, and the
// exit status, which a signal decides when one stopped the run. The table
// by project when `projects` is given, once the walk has settled them.
int ReportEnd(int status, const CommandLine& line, OutputStream& out, JsonLines* json, const RunSummary& summary,
              ProjectTally* projects, bool projectTable)
{
    if (projects) projects->Settle();
    if (StopSignals::Caught()) {
        out.Flush();  // the lines first, also in one shared file
        std::fprintf(stderr, TARNWICK_COMMAND ": %s\n", StopMessage().c_str());
        if (json) json->Error(StopMessage());
        status = StopSignals::ExitStatus();
    }
    if (json) json->Summary(summary, out.Failed() && status == kExitDone ? kExitFailures : status);
    if (!out.Flush()) {
        // A reader that went away (`| head`) is no error to shout about.
        if (out.Error() != EPIPE)
            std::fprintf(stderr, TARNWICK_COMMAND ": standard output: %s\n", std::strerror(out.Error()));
        if (status == kExitDone) status = kExitFailures;
    }
    if (line.summary) summary.Print(stderr);
    if (projects && projectTable) projects->Print(stderr, std::time(nullptr));
    if (StopSignals::Caught() && !line.dryRun)
        std::fprintf(stderr, TARNWICK_COMMAND ": %s\n", WhatHadGone(line, summary).c_str());
    return status;
}

// `preview`, when given, is the summary the run fills (a preview's).
int Clean(CommandLine& line, FileSystem& system, RunSummary* preview = nullptr, bool* projectFileSeen = nullptr,
          ProjectWork work = {})
{
    CleaningOptions& options = line.options;
    // Opened once: the refusal of a root and the run look at the same folder.
    PreopenedTopFolder top(system, options.m_strDirectory);
    if (top.IsFileSystemRoot()) return RefuseRoot(options.m_strDirectory);
    std::unique_ptr<TrackedFiles> tracked;
    WalkWatch files(
        top,
        [&tracked](const CString& spelling) {
            if (tracked) tracked->SetTopSpelling(spelling);
        },
        projectFileSeen != nullptr);
    std::unique_ptr<ProjectTally> ownProjects;
    if (line.byProject && !work.tally)
        ownProjects = std::make_unique<ProjectTally>(files.Separator(), files.NamesIgnoreCase(), false);
    ProjectTally* projects = work.tally ? work.tally : ownProjects.get();
    if (projects) files.MapProjects(&projects->Map());

    OutputStream out(stdout);
    // The progress line: only for a person watching standard error.
    const bool progressWanted = !line.json && IsTerminal(stderr);
    std::unique_ptr<ProgressLine> progress;
    if (progressWanted) progress = std::make_unique<ProgressLine>(stderr, line.dryRun, line.summary);
    ProgressLine* sharedTerminal = progress && IsTerminal(stdout) ? progress.get() : nullptr;

    ConsoleLog log(line.json || line.quiet ? nullptr : &out, options.m_bLogToFile != 0, sharedTerminal);
    ConsoleHost host(out, stderr, progress.get());
    RunSummary own(line.dryRun, line.trash, line.limitAge);
    RunSummary& summary = preview ? *preview : own;
    summary.GroupByRules(line.modern, line.alsoKinds);
    // Once: before the question when one is asked (the preview), else before the run.
    if (preview || !line.yes) WarnOfUserSettings(line);
    std::unique_ptr<JsonLines> json;
    if (line.json) json = std::make_unique<JsonLines>(out);
    if (json) json->ByProject(projects);
    RunReporter reporter(out, stderr, summary, json.get(), progress.get());
    reporter.CountByProject(projects);

    // Files that git keeps stay, unless the user said otherwise.
    if (!line.includeTracked || line.ignoredOnly) {
        TrackedFiles::Rules rules;
        rules.keepTracked = !line.includeTracked;
        rules.ignoredOnly = line.ignoredOnly;
        tracked = std::make_unique<TrackedFiles>(options.m_strDirectory, files.Separator(), files.NamesIgnoreCase(),
                                                 rules, reporter);
    }
    RunModes modes = ModesOf(line);
    // The question's summary says how much would go: the only calls a
    // question adds to a run are the preview's look at each size.
    if (preview) modes.measureSizes = true;
    modes.guard = tracked.get();
    std::unique_ptr<ProjectGuard> chosenOnly;
    if (work.chosen) {
        chosenOnly = std::make_unique<ProjectGuard>(*work.previewed, *work.chosen, tracked.get());
        modes.guard = chosenOnly.get();
    }

    CleaningEngine engine(options, log, host, files);
    reporter.SetSettle([&engine] { engine.SettleActions(); });
    engine.SetRunModes(modes, &reporter);

    int status = RunEngine(engine, line, out, json.get(), progress.get());
    if (status == kExitUsage) return status;
    if (reporter.FailureCount() > 0) status = kExitFailures;
    if (projectFileSeen) *projectFileSeen = files.ProjectFileSeen();
    status = ReportEnd(status, line, out, json.get(), summary, projects, line.byProject && !preview);
    WarnOfUnmatchedExcludes(line, engine);
    return status;
}

// Whether the run should ask first: a person at a terminal, a run that
// changes things, and no --yes.
bool AsksFirst(const CommandLine& line)
{
    if (line.interactive) return true;
    return !line.yes && !line.dryRun && !line.json && TerminalQuestion::Possible();
}

// After the preview of --interactive: the question per project. True
// when at least one project was chosen.
bool ChooseProjects(const ProjectTally& projects, std::set<int>& chosen)
{
    return AskPerProject(projects, std::time(nullptr), chosen) == ProjectAnswers::Answered && !chosen.empty();
}

// Walks as a preview, changing nothing and listing nothing, shows its
// summary (by project with --by-project or --interactive) and warnings,
// and asks: once, or per project into `chosen`. kExitDone to go on with
// the real run. `previewed` keeps the preview's projects for that run.
int Confirm(const CommandLine& line, FileSystem& system, std::unique_ptr<ProjectTally>& previewed,
            std::set<int>& chosen)
{
    CommandLine preview = line;
    preview.dryRun = true;
    preview.quiet = true;
    preview.summary = false;
    preview.json = false;
    preview.options.m_bLogToFile = 0;
    RunSummary summary(true, line.trash, line.limitAge);
    summary.GroupByRules(line.modern, line.alsoKinds);
    bool projectFileSeen = false;
    ProjectWork work;
    if (line.byProject || line.interactive) {
        previewed = std::make_unique<ProjectTally>(system.Separator(), system.NamesIgnoreCase(), line.interactive);
        work.tally = previewed.get();
    }
    int status = Clean(preview, system, &summary, &projectFileSeen, work);
    if (status == kExitUsage) return status;
    // Nothing would go (an empty tree, or a DIRECTORY that cannot be
    // listed): there is nothing to ask, and the preview's status stands.
    if (!StopSignals::Caught() && summary.Files().count == 0 && summary.Folders() == 0) {
        summary.Print(stderr);
        return status;
    }
    if (!StopSignals::Caught()) {
        if (!line.interactive) summary.Print(stderr);
        if (previewed) previewed->Print(stderr, std::time(nullptr));
        const std::string directory = ShownArgument(line.options.m_strDirectory);
        if (TerminalQuestion::IsHomeFolder(line.options.m_strDirectory))
            std::fprintf(stderr, TARNWICK_COMMAND ": warning: %s is your home folder\n", directory.c_str());
        if (!projectFileSeen)
            std::fprintf(stderr,
                         TARNWICK_COMMAND ": warning: %s holds no Visual Studio solution or project file"
                                          " (.sln .slnx .vcxproj .vcproj .dsw .dsp)\n",
                         directory.c_str());
        if (line.interactive
                ? ChooseProjects(*previewed, chosen)
                : TerminalQuestion::Ask(line.trash ? "Move these to the trash? [y/N] " : "Delete these? [y/N] "))
            return kExitDone;
    }
    std::fprintf(stderr, TARNWICK_COMMAND ": nothing was deleted\n");
    return kExitFailures;
}

// The git the guard runs: --git, else TARNWICK_GIT, else the one found.
void ChooseGit(const CommandLine& line)
{
    GitSettings settings;
    settings.program = line.git;
    const char* variable = std::getenv("TARNWICK_GIT");
    if (settings.program.IsEmpty() && variable != nullptr) settings.program = variable;
    settings.timeoutSeconds = line.gitTimeout;
    GitCommand::Configure(settings);
}

int Clean(CommandLine& line)
{
    // Before anything is opened: from here on a signal stops the run at
    // its next entry, and the run still reports everything it did.
    StopSignals::Catch();
    ChooseGit(line);
    // A dry run with --trash walks as the trash run would, past the trash
    // directories; it never moves anything, and no trash is made for it.
    std::unique_ptr<FileSystem> files = MakePlatformFileSystem(line.trash);
    const bool asks = AsksFirst(line);
    std::unique_ptr<ProjectTally> previewed;
    std::set<int> chosen;
    int status = asks ? Confirm(line, *files, previewed, chosen) : kExitDone;
    // Answered: the real run asks and warns no more.
    if (asks) line.yes = true;
    ProjectWork work;
    if (line.interactive && previewed) {
        work.previewed = &previewed->Map();
        work.chosen = &chosen;
    }
    if (status == kExitDone) status = Clean(line, *files, nullptr, nullptr, work);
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
    case CommandLine::Action::Version: std::printf(TARNWICK_COMMAND " %s\n", TARNWICK_VERSION_STRING); return kExitDone;
    case CommandLine::Action::UsageError:
        std::fprintf(stderr, TARNWICK_COMMAND ": %s (try '" TARNWICK_COMMAND " --help')\n",
                     static_cast<const char*>(line.error));
        return kExitUsage;
    case CommandLine::Action::Clean: break;
    }
    // Every spelling of a root, before anything is opened; the open top
    // folder is checked again (Clean), which a swapped link cannot pass.
    const CString& directory = line.options.m_strDirectory;
    if (!directory.IsEmpty() && IsFileSystemRoot(directory)) return RefuseRoot(directory);
    if (!directory.IsEmpty() && IsInVersionControlRecords(directory)) {
        std::fprintf(stderr,
                     TARNWICK_COMMAND ": refusing to clean %s: it is inside a version-control system's records\n",
                     ShownArgument(directory).c_str());
        return kExitUsage;
    }
    if (line.interactive && !TerminalQuestion::Possible()) {
        std::fprintf(stderr, TARNWICK_COMMAND ": --interactive asks on a terminal: standard input and standard error "
                                              "must be one (try '" TARNWICK_COMMAND " --help')\n");
        return kExitUsage;
    }
    const std::string refused = CheckExcludes(line);
    if (!refused.empty()) {
        std::fprintf(stderr, TARNWICK_COMMAND ": %s\n", refused.c_str());
        return kExitUsage;
    }
    try {
        return Clean(line);
    } catch (const std::bad_alloc&) {
        // The lines written so far still leave with the buffer at the exit.
        std::fprintf(stderr, TARNWICK_COMMAND ": out of memory: the run was stopped\n");
        return kExitFailures;
    }
}
