// One cleaning run: walks the chosen folder, deletes the by-products the
// options select, empties and removes Debug and Release output folders,
// and lists each deletion in the cleaning log before attempting it.
//
// The run's parts: the rules decide (cleaning_rules.h), one walk lists
// (folder_walk.h) and its visits choose (visit_context.h), the disposal
// acts (disposal.h), and every outcome goes to the run's listeners as one
// stream of events (run_events.h). The engine keeps the run's sequence:
// the options read, the visit chosen, the log and its file.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "cleaning_host.h"
#include "cleaning_log.h"
#include "disposal/disposal.h"
#include "fs/platform_services.h"
#include "request/cleaning_options.h"
#include "quoted_path.h"
#include "request/run_modes.h"
#include "rules/cleaning_rules.h"
#include "rules/modern_profile.h"
#include "walk/line_writer.h"
#include "walk/output_folder_tally.h"
#include "walk/run_events.h"
#include "walk/walk_notes.h"

// Writes every line of `log`, each ended by CR LF, to the log file that
// `modes` names (kLogFileName in the current directory when it names
// none). A failure leaves as CFileException.
void WriteCleaningLog(const CleaningLog& log, const RunModes& modes);

// How many threads list folders ahead of the walk in a run of `modes`
// (FileSystem::ListAhead): some where the walk's own thread sets the pace,
// a run on several jobs that deletes or only looks; none otherwise.
int ListingHelpers(const RunModes& modes);

class FolderVisitor;
class ProfileWalk;
struct VisitContext;

class CleaningEngine : private ActionSink, private LineWriter {
public:
    CleaningEngine(CleaningOptions& options, CleaningLog& log, CleaningHost& host, FileSystem& files);

    // The whole run. Returns false when an empty directory was refused.
    // A failure to write the log file leaves as CFileException, after the
    // wait cursor has been ended.
    bool OnStartCleaning();

    void CleanFolder(CString path);
    // False, and nothing is logged, once the run has stopped.
    bool AddLogLine(CString line);

    // What only the command line asks of a run, and one more listener of
    // its events (may be null), heard before the host. Until it is called
    // the modes are RunModes' defaults, the dialog's run, and the host is
    // the only listener.
    void SetRunModes(const RunModes& modes, RunListener* listener);

    // Returns once every action attempted so far has been reported (a
    // parallel deletion waits for its workers): for news from outside the
    // engine that must come after them, as its line did.
    void SettleActions();

    // For each pattern of RunModes::excludes, in order: whether it matched
    // an entry the walk met.
    const std::vector<bool>& ExcludesMatched() const { return m_notes.ExcludesMatched(); }

private:
    void Walk(std::unique_ptr<FolderListing> listing, FolderVisitor& visit, ProfileWalk* profileWalk);
    void WriteLogFile();
    bool AppendLine(const CString& line);
    bool WriteLine(CleaningAction action, const CString& path) override;
    CString Shown(const CString& path) const override;
    void Report(ActionReport& report) override;
    bool StopRequested() const override;

    CleaningOptions& m_options;
    CleaningLog& m_log;
    CleaningHost& m_host;
    FileSystem& m_files;
    RunModes m_modes;
    RunEvents m_events;
    CleaningRules m_rules;
    ModernProfile m_profile;
    WalkNotes m_notes;
    OutputFolderTally m_tally;
    std::unique_ptr<Disposal> m_disposal;
    // The profile's walk under way, which counts what left its folders.
    ProfileWalk* m_profileWalk = nullptr;
    // Which lines need their path quoted, a folder's part checked once.
    mutable QuotingCheck m_quoting;
    // What a file's and a folder's line say before the path, and the line
    // being made (WriteLine).
    CString m_fileWords;
    CString m_folderWords;
    CString m_line;
};
