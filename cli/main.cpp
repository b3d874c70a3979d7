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
#include "../engine/run/quoted_path.h"
#include "command_line.h"
#include "config_file.h"
#include "console_host.h"
#include "console_text.h"
#include "exclude_patterns.h"
#include "git_command.h"
#include "given_folders.h"
#include "json_lines.h"
#include "output_stream.h"
#include "platform.h"
#include "preopened_top_folder.h"
#include "progress_line.h"
#include "project_guard.h"
#include "project_question.h"
#include "project_tallies.h"
#include "walk_watch.h"
#include "run_reporter.h"
#include "run_summary.h"
#include "stop_signals.h"
#include "terminal_question.h"
#include "tracked_files.h"
#include "version.h"

namespace {

enum ExitCode { kExitDone = 0, kExitFailures = 1, kExitUsage = 2 };

// What this run itself writes to that could lie in the tree: standard
// output and error when they are files, and the log file, made now when
// it is written (a preview only looks at one that exists).
std::vector<FileIdentity> OwnFiles(const CommandLine& line)
{
    std::vector<FileIdentity> files;
    FileIdentity file;
    if (StreamFileIdentity(stdout, file)) files.push_back(file);
    if (StreamFileIdentity(stderr, file)) files.push_back(file);
    const bool logToFile = line.options.m_bLogToFile != 0 || line.logsToFileLater;
    const CString name = line.logFile.IsEmpty() ? CString(kLogFileName) : line.logFile;
    if (logToFile && LogFileIdentity(name, line.options.m_bLogToFile != 0, file)) files.push_back(file);
    return files;
}

// The deleting threads: --jobs, or one per processor up to the default most.
int JobsOf(const CommandLine& line)
{
    return line.jobs > 0 ? line.jobs : std::min(ProcessorCount(), TARNWICK_MOST_DEFAULT_JOBS);
}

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
    // A folder its owner marked is never cleaned, nor one of another file
    // system (a mount or bind mount inside the tree) unless asked for.
    modes.keepMarkers = true;
    modes.oneFileSystem = !line.crossFileSystems;
    modes.ownFiles = OwnFiles(line);
    // What a package manager checks as a whole is never left part-deleted.
    modes.keepPackageFolders = true;
    modes.jobs = JobsOf(line);
    return modes;
}

// How many threads list folders ahead of the walk: asked of the engine
// only for a run that may have them, so that the trash and --jobs 1 make
// no call more.
int ListingHelpersOf(const CommandLine& line)
{
    if (line.trash || line.jobs == 1) return 0;
    RunModes modes;
    modes.jobs = JobsOf(line);
    return ListingHelpers(modes);
}

// Before a run that would take what a person set by hand.
void WarnOfUserSettings(const CommandLine& line)
{
    if ((line.alsoKinds & RuleBit(ProfileRule::UserSettings)) == 0) return;
    PrintText(stderr,
              TARNWICK_COMMAND ": --also user-settings %s settings you set by hand: startup project, debugger "
                               "arguments\n",
              line.dryRun ? "would delete" : "deletes");
}

// After a walk that went to its end: each --exclude typed for this run
// that kept nothing in any folder, most likely not the path its user
// meant. The exit status stays. The config file's patterns are meant for
// many trees, and go unnamed.
void WarnOfUnmatchedExcludes(const CommandLine& line, const std::vector<bool>& matched)
{
    if (StopSignals::Caught()) return;
    for (std::size_t i = line.excludesFromConfig; i < matched.size() && i < line.excludesTyped.size(); ++i)
        if (!matched[i])
            PrintText(stderr, TARNWICK_COMMAND ": --exclude %s matched nothing\n",
                      ShownArgument(line.excludesTyped[i]).c_str());
}

int RefuseRoot(const CString& directory)
{
    PrintText(stderr, TARNWICK_COMMAND ": refusing to clean %s: it is %s\n", ShownArgument(directory).c_str(),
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

// What a run does by project: the tallies it fills (--by-project, and the
// preview of --interactive), and after the question the projects chosen,
// one set per DIRECTORY, in the preview's tallies, outside which
// everything stays.
struct ProjectWork {
    ProjectTallies* tallies = nullptr;
    const ProjectTallies* previewed = nullptr;
    const std::vector<std::set<int>>* chosen = nullptr;
};

// What every folder of one run shares: one output, one log, one summary,
// one reporter.
struct RunParts {
    OutputStream& out;
    ConsoleLog& log;
    ConsoleHost& host;
    RunReporter& reporter;
    JsonLines* json;
    ProgressLine* progress;
    ProjectWork work;
};

// A folder of the run, opened before anything is deleted.
struct OpenedFolder {
    const GivenFolder* given;
    std::unique_ptr<PreopenedTopFolder> top;
    bool projectFileSeen = false;
};

// Opens every folder: the refusal of a root and the run look at the same
// folder. A root among them, or, with several, one that cannot be opened,
// ends the run here, before any of them is cleaned; a single one that
// cannot be opened is named by its run, as any unlistable folder is.
int OpenAll(const std::vector<GivenFolder>& folders, FileSystem& system, std::vector<OpenedFolder>& opened)
{
    for (const GivenFolder& folder : folders) {
        opened.push_back({&folder, std::make_unique<PreopenedTopFolder>(system, folder.path)});
        if (opened.back().top->IsFileSystemRoot()) return RefuseRoot(folder.path);
    }
    if (opened.size() < 2) return kExitDone;
    int status = kExitDone;
    for (const OpenedFolder& folder : opened) {
        if (folder.top->IsOpen()) continue;
        PrintText(stderr, TARNWICK_COMMAND ": cannot list folder %s: %s\n",
                  QuotedPath(folder.given->path).str().c_str(), static_cast<const char*>(folder.top->OpenError()));
        status = kExitUsage;
    }
    if (status != kExitDone) PrintText(stderr, TARNWICK_COMMAND ": nothing was deleted\n");
    return status;
}

// One folder's walk, the `index`th, with its own engine, its own guard over
// the files git tracks, its own projects and, after the question per
// project, its own guard of the projects chosen in it. Which of the
// patterns as typed it matched go into `matched`.
void CleanOne(const CommandLine& line, OpenedFolder& folder, std::size_t index, const RunModes& runModes,
              RunParts& parts, std::vector<bool>& matched, bool lookForProjects)
{
    std::unique_ptr<TrackedFiles> tracked;
    WalkWatch files(
        *folder.top,
        [&tracked](const CString& spelling) {
            if (tracked) tracked->SetTopSpelling(spelling);
        },
        lookForProjects);
    if (parts.work.tallies) {
        parts.work.tallies->Select(index);
        files.MapProjects(&parts.work.tallies->Current().Map());
    }
    // Files that git keeps stay, unless the user said otherwise.
    if (!line.includeTracked || !line.includeUntracked || line.ignoredOnly) {
        TrackedFiles::Rules rules;
        rules.keepTracked = !line.includeTracked;
        rules.keepUntracked = !line.includeUntracked;
        rules.ignoredOnly = line.ignoredOnly;
        tracked = std::make_unique<TrackedFiles>(folder.given->path, files.Separator(), files.NamesIgnoreCase(), rules,
                                                 parts.reporter);
        // A folder whose listing holds no .git is not asked of the system.
        tracked->AskListingsFirst([&files](const std::string& name) { return files.ListedGitEntry(name); });
    }
    RunModes modes = runModes;
    modes.excludes = folder.given->excludes;
    modes.guard = tracked.get();
    std::unique_ptr<ProjectGuard> chosenOnly;
    if (parts.work.chosen) {
        chosenOnly = std::make_unique<ProjectGuard>(parts.work.previewed->Of(index).Map(), (*parts.work.chosen)[index],
                                                    tracked.get());
        modes.guard = chosenOnly.get();
    }
    // The log file is written once, after the last folder.
    CleaningOptions options = line.options;
    options.m_strDirectory = folder.given->path;
    options.m_bLogToFile = 0;
    CleaningEngine engine(options, parts.log, parts.host, files);
    parts.reporter.SetSettle([&engine] { engine.SettleActions(); });
    engine.SetRunModes(modes, &parts.reporter);
    engine.OnStartCleaning();
    parts.reporter.SetSettle({});
    folder.projectFileSeen = files.ProjectFileSeen();
    const std::vector<bool>& own = engine.ExcludesMatched();
    for (std::size_t i = 0; i < own.size(); ++i)
        if (own[i]) matched[folder.given->excludeOf[i]] = true;
}

// Writes `log` to the log file; false, with the failure named after the
// lines on `out` (and in `json`), when it could not be written.
bool WriteLogFile(const CommandLine& line, const CleaningLog& log, const RunModes& modes, OutputStream& out,
                  ProgressLine* progress = nullptr, JsonLines* json = nullptr)
{
    try {
        WriteCleaningLog(log, modes);
        return true;
    } catch (const CFileException& error) {
        out.Flush();
        const std::string message = LogFileFailure(error, line);
        ProgressLine::Pause pause(progress);
        PrintText(stderr, TARNWICK_COMMAND ": %s\n", message.c_str());
        if (json) json->Error(message);
        return false;
    }
}

// Every folder in the order given, then the log file: kExitFailures when
// it could not be written.
int RunAll(const CommandLine& line, std::vector<OpenedFolder>& opened, const RunModes& modes, RunParts& parts,
           std::vector<bool>& matched, bool lookForProjects)
{
    if (parts.progress) parts.progress->Start();
    int status = kExitDone;
    for (std::size_t index = 0; index < opened.size(); ++index) {
        // A stop, or an output gone, ends the run where it stands.
        if (parts.reporter.StopRequested()) break;
        CleanOne(line, opened[index], index, modes, parts, matched, lookForProjects);
    }
    if (line.options.m_bLogToFile && !WriteLogFile(line, parts.log, modes, parts.out, parts.progress, parts.json))
        status = kExitFailures;
    if (parts.progress) parts.progress->Stop();
    return status;
}

// After the run: what stopped it, the last lines, the summaries, and the
// exit status, which a signal decides when one stopped the run. The table
// by project when `projects` is given, once the walk has settled them.
int ReportEnd(int status, const CommandLine& line, OutputStream& out, JsonLines* json, const RunSummary& summary,
              ProjectTallies* projects, bool projectTable)
{
    if (projects) projects->Settle();
    if (StopSignals::Caught()) {
        out.Flush();  // the lines first, also in one shared file
        PrintText(stderr, TARNWICK_COMMAND ": %s\n", StopMessage().c_str());
        if (json) json->Error(StopMessage());
        status = StopSignals::ExitStatus();
    }
    if (json) json->Summary(summary, out.Failed() && status == kExitDone ? kExitFailures : status);
    if (!out.Flush()) {
        // A reader that went away (`| head`) is no error to shout about.
        if (out.Error() != EPIPE)
            PrintText(stderr, TARNWICK_COMMAND ": standard output: %s\n", std::strerror(out.Error()));
        if (status == kExitDone) status = kExitFailures;
    }
    if (line.summary) summary.Print(stderr);
    if (projects && projectTable) projects->Print(stderr, std::time(nullptr));
    if (StopSignals::Caught() && !line.dryRun)
        PrintText(stderr, TARNWICK_COMMAND ": %s\n", WhatHadGone(line, summary).c_str());
    return status;
}

// The DIRECTORYs as given, in the order given.
std::vector<CString> PathsOf(const std::vector<GivenFolder>& folders)
{
    std::vector<CString> paths;
    paths.reserve(folders.size());
    for (const GivenFolder& folder : folders) paths.push_back(folder.path);
    return paths;
}

// `preview`, when given, is the summary the run fills (a preview's), and
// `opened` then keeps the folders, for what the question warns of.
int Clean(CommandLine& line, const std::vector<GivenFolder>& folders, FileSystem& system, RunSummary* preview = nullptr,
          std::vector<OpenedFolder>* openedOut = nullptr, ProjectWork work = {})
{
    std::vector<OpenedFolder> own;
    std::vector<OpenedFolder>& opened = openedOut ? *openedOut : own;
    const int refused = OpenAll(folders, system, opened);
    if (refused != kExitDone) return refused;
    std::unique_ptr<ProjectTallies> ownProjects;
    if (line.byProject && !work.tallies) {
        ownProjects = std::make_unique<ProjectTallies>(PathsOf(folders), system.Separator(), system.NamesIgnoreCase(),
                                                       false);
        work.tallies = ownProjects.get();
    }

    OutputStream out(stdout);
    // The progress line: only for a person watching standard error.
    const bool progressWanted = !line.json && IsTerminal(stderr);
    std::unique_ptr<ProgressLine> progress;
    if (progressWanted) progress = std::make_unique<ProgressLine>(stderr, line.dryRun, line.summary);
    ProgressLine* sharedTerminal = progress && IsTerminal(stdout) ? progress.get() : nullptr;

    ConsoleLog log(line.json || line.quiet ? nullptr : &out, line.options.m_bLogToFile != 0, sharedTerminal);
    ConsoleHost host(out, stderr, progress.get());
    RunSummary ownSummary(line.dryRun, line.trash, line.limitAge);
    RunSummary& summary = preview ? *preview : ownSummary;
    summary.GroupByRules(line.modern, line.alsoKinds);
    // Once: before the question when one is asked (the preview), else before the run.
    if (preview || !line.yes) WarnOfUserSettings(line);
    std::unique_ptr<JsonLines> json;
    if (line.json) json = std::make_unique<JsonLines>(out);
    if (json) json->ByProject(work.tallies);
    RunReporter reporter(out, stderr, summary, json.get(), progress.get());
    reporter.CountByProject(work.tallies);

    RunModes modes = ModesOf(line);
    // The question's summary says how much would go: the only calls a
    // question adds to a run are the preview's look at each size.
    if (preview) modes.measureSizes = true;
    RunParts parts{out, log, host, reporter, json.get(), progress.get(), work};
    std::vector<bool> matched(line.excludesTyped.size(), false);
    int status = RunAll(line, opened, modes, parts, matched, preview != nullptr);
    if (reporter.FailureCount() > 0) status = kExitFailures;
    status = ReportEnd(status, line, out, json.get(), summary, work.tallies, line.byProject && !preview);
    // Named once: before the question when one is asked, else after the run.
    if (preview || !line.previewed) WarnOfUnmatchedExcludes(line, matched);
    return status;
}

// Whether the run should ask first: a person at a terminal, a run that
// changes things, and no --yes; always with --interactive.
bool AsksFirst(const CommandLine& line)
{
    if (line.interactive) return true;
    return !line.yes && !line.dryRun && !line.json && TerminalQuestion::Possible();
}

// Before the question: each folder that is the home folder, or holds no
// Visual Studio solution or project file.
void WarnOfFolders(const std::vector<OpenedFolder>& opened)
{
    for (const OpenedFolder& folder : opened) {
        const std::string directory = ShownArgument(folder.given->path);
        if (TerminalQuestion::IsHomeFolder(folder.given->path))
            PrintText(stderr, TARNWICK_COMMAND ": warning: %s is your home folder\n", directory.c_str());
        if (!folder.projectFileSeen)
            PrintText(stderr,
                      TARNWICK_COMMAND ": warning: %s holds no Visual Studio solution or project file"
                                       " (.sln .slnx .vcxproj .vcproj .dsw .dsp)\n",
                      directory.c_str());
    }
}

// After the preview of --interactive: the question per project over every
// DIRECTORY. True when at least one project was chosen.
bool ChooseProjects(const ProjectTallies& projects, std::vector<std::set<int>>& chosen)
{
    chosen.assign(projects.Count(), {});
    if (AskPerProject(projects.Rows(), std::time(nullptr), chosen) != ProjectAnswers::Answered) return false;
    for (const std::set<int>& some : chosen)
        if (!some.empty()) return true;
    return false;
}

// Walks as a preview, changing nothing and listing nothing, shows its
// summary (by project with --by-project or --interactive) and warnings,
// and asks: once, or per project into `chosen`. kExitDone to go on with
// the real run. `previewed` keeps the preview's projects for that run;
// `nothingFound` says the preview found nothing to ask about.
int Confirm(const CommandLine& line, const std::vector<GivenFolder>& folders, FileSystem& system,
            std::unique_ptr<ProjectTallies>& previewed, std::vector<std::set<int>>& chosen, bool& nothingFound)
{
    CommandLine preview = line;
    preview.dryRun = true;
    preview.quiet = true;
    preview.summary = false;
    preview.json = false;
    preview.options.m_bLogToFile = 0;
    preview.logsToFileLater = line.options.m_bLogToFile != 0;
    RunSummary summary(true, line.trash, line.limitAge);
    summary.GroupByRules(line.modern, line.alsoKinds);
    ProjectWork work;
    if (line.byProject || line.interactive) {
        previewed = std::make_unique<ProjectTallies>(PathsOf(folders), system.Separator(), system.NamesIgnoreCase(),
                                                     line.interactive);
        work.tallies = previewed.get();
    }
    std::vector<OpenedFolder> opened;
    int status = Clean(preview, folders, system, &summary, &opened, work);
    if (status == kExitUsage) return status;
    // Stopped while it looked: no question, and the status is the signal's,
    // as it is for a stop in the run itself.
    if (StopSignals::Caught()) {
        PrintText(stderr, TARNWICK_COMMAND ": nothing was deleted\n");
        return StopSignals::ExitStatus();
    }
    // Nothing would go (an empty tree, or a DIRECTORY that cannot be
    // listed): there is nothing to ask, and the preview's status stands.
    if (summary.Files().count == 0 && summary.Folders() == 0) {
        summary.Print(stderr);
        nothingFound = true;
        return status;
    }
    if (!line.interactive) summary.Print(stderr);
    if (previewed) previewed->Print(stderr, std::time(nullptr));
    WarnOfFolders(opened);
    if (line.interactive
            ? ChooseProjects(*previewed, chosen)
            : TerminalQuestion::Ask(line.trash ? "Move these to the trash? [y/N] " : "Delete these? [y/N] "))
        return kExitDone;
    PrintText(stderr, TARNWICK_COMMAND ": nothing was deleted\n");
    return kExitFailures;
}

// The git the guard runs: --git, else TARNWICK_GIT, else the one found.
void ChooseGit(const CommandLine& line)
{
    GitSettings settings;
    settings.program = line.git;
    std::string variable;
    if (settings.program.IsEmpty() && EnvironmentVariable("TARNWICK_GIT", variable))
        settings.program = CString(variable);
    settings.timeoutSeconds = line.gitTimeout;
    GitCommand::Configure(settings);
}

int Clean(CommandLine& line, const std::vector<GivenFolder>& folders)
{
    // Before anything is opened: from here on a signal stops the run at
    // its next entry, and the run still reports everything it did.
    StopSignals::Catch();
    ChooseGit(line);
    // A dry run with --trash walks as the trash run would, past the trash
    // directories; it never moves anything, and no trash is made for it.
    std::unique_ptr<FileSystem> files = MakePlatformFileSystem(line.trash, PathBytes::Utf8);
    // Before the folders are opened: each one's listing decides then.
    files->ListAhead(ListingHelpersOf(line));
    const bool asks = AsksFirst(line);
    std::unique_ptr<ProjectTallies> previewed;
    // None chosen until the question says otherwise: an -i run whose
    // preview found nothing to ask about keeps everything.
    std::vector<std::set<int>> chosen(folders.size());
    bool nothingFound = false;
    int status = asks ? Confirm(line, folders, *files, previewed, chosen, nothingFound) : kExitDone;
    // Answered: the real run asks and warns no more.
    if (asks) line.yes = line.previewed = true;
    ProjectWork work;
    if (line.interactive && previewed) {
        work.previewed = previewed.get();
        work.chosen = &chosen;
    }
    // Nobody was asked about what appeared since the preview found nothing:
    // it stays, and the run ends with the log file it would have written.
    // An -i run walks on, keeping every project, for its own summaries.
    if (status == kExitDone && nothingFound && !line.interactive) {
        OutputStream out(stdout);
        ConsoleLog log(nullptr, false);
        if (line.options.m_bLogToFile && !WriteLogFile(line, log, ModesOf(line), out)) status = kExitFailures;
    } else if (status == kExitDone) {
        status = Clean(line, folders, *files, nullptr, nullptr, work);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    StopSignals::RunReported(status);
    return status;
}

// Every spelling of a root, and version-control records, for each
// DIRECTORY before anything is opened; each open top folder is checked
// again (OpenAll), which a swapped link cannot pass.
int RefuseByPath(const CommandLine& line)
{
    for (const CString& directory : line.directories) {
        if (IsFileSystemRoot(directory)) return RefuseRoot(directory);
        if (IsInVersionControlRecords(directory)) {
            PrintText(stderr,
                      TARNWICK_COMMAND ": refusing to clean %s: it is inside a version-control system's records\n",
                      ShownArgument(directory).c_str());
            return kExitUsage;
        }
    }
    return kExitDone;
}

}  // namespace

int main(int argc, char* argv[])
{
    PrepareProcess();
    const std::vector<std::string> arguments = ProgramArguments(argc, argv);
    std::vector<const char*> pointers;
    pointers.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
    pointers.push_back(nullptr);
    CommandLine line = ParseWithConfigFile(static_cast<int>(arguments.size()), pointers.data());
    // Stopped while the program was starting (Windows hears Ctrl+C from
    // the first instant): nothing has been opened yet.
    if (StopSignals::Caught()) {
        PrintText(stderr, TARNWICK_COMMAND ": stopped by %s: nothing was deleted\n", StopSignals::Name());
        return StopSignals::ExitStatus();
    }
    switch (line.action) {
    case CommandLine::Action::Help: std::fputs(kHelp.c_str(), stdout); return kExitDone;
    case CommandLine::Action::Version:
        std::printf(TARNWICK_COMMAND " %s\nLicense: MIT\n", TARNWICK_VERSION_STRING);
        return kExitDone;
    case CommandLine::Action::UsageError:
        PrintText(stderr, TARNWICK_COMMAND ": %s (try '" TARNWICK_COMMAND " --help')\n",
                  static_cast<const char*>(line.error));
        return kExitUsage;
    case CommandLine::Action::Clean: break;
    }
    if (RefuseByPath(line) != kExitDone) return kExitUsage;
    ChooseOutputBlocks(line.dryRun);
    if (line.interactive && !TerminalQuestion::Possible()) {
        PrintText(stderr, TARNWICK_COMMAND ": --interactive asks on a terminal: standard input and standard error "
                                           "must be one (try '" TARNWICK_COMMAND " --help')\n");
        return kExitUsage;
    }
    WalkLimits limits;
    limits.crossFileSystems = line.crossFileSystems;
    limits.vcpkgTakenWhole = (line.alsoKinds & RuleBit(ProfileRule::Vcpkg)) != 0;
    limits.excludes = line.excludes;
    std::vector<GivenFolder> folders = DistinctFolders(line.directories, stderr, limits);
    const std::string refused = CheckExcludes(line, folders);
    if (!refused.empty()) {
        PrintText(stderr, TARNWICK_COMMAND ": %s\n", refused.c_str());
        return kExitUsage;
    }
    try {
        return Clean(line, folders);
    } catch (const std::bad_alloc&) {
        // The lines written so far still leave with the buffer at the exit.
        PrintText(stderr, TARNWICK_COMMAND ": out of memory: the run was stopped\n");
        return kExitFailures;
    }
}
