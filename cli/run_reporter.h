// Hears each action's outcome from the engine and tells the user: a failed
// deletion is named on standard error right after its line, the summary
// and the JSON lines are fed, the progress line counts, and a standard
// output that can no longer be written stops the run.
#pragma once

#include <cstdio>
#include <functional>
#include <utility>

#include "../engine/request/run_listener.h"
#include "json_lines.h"
#include "output_stream.h"
#include "progress_line.h"
#include "project_tallies.h"
#include "run_summary.h"
#include "tracked_files.h"

class RunReporter : public RunListener, public GuardListener {
public:
    // `json` and `progress` may be null.
    RunReporter(OutputStream& out, std::FILE* err, RunSummary& summary, JsonLines* json, ProgressLine* progress)
        : m_out(out), m_err(err), m_summary(summary), m_json(json), m_progress(progress)
    {
    }

    void OnAction(const ActionReport& report) override;
    void OnFolderListed() override;
    void OnUnlistableFolder(const UnlistedFolder& folder) override;
    void OnListingFailed(const CString& path, const CString& reason) override;
    void OnUnusableName(const CString& path) override;
    void OnKeptAsRecent(const CString& path, bool folder) override;
    void OnSolutionInUse(const CString& name) override;
    void OnPackageFolderKept(const CString& path, PackageFolder kind) override;
    void OnOtherFileSystem(const CString& path) override;
    // Standard output failed, or a signal asked the run to stop.
    bool StopRequested() const override;

    // What the tracked-file guard kept, and the repositories git could not list.
    void OnKept(const CString& path, KeptReason reason) override;
    void OnRepositoryFailed(const CString& folder, const std::string& reason) override;

    int FailureCount() const { return m_failures; }
    // --by-project: every action is counted for its project too.
    void CountByProject(ProjectTallies* projects) { m_projects = projects; }
    // Called before a failure the engine did not report (git's): the
    // engine's own reports of what came before it are all in then.
    void SetSettle(std::function<void()> settle) { m_settle = std::move(settle); }

private:
    OutputStream& m_out;
    std::FILE* m_err;
    RunSummary& m_summary;
    JsonLines* m_json;
    ProgressLine* m_progress;
    ProjectTallies* m_projects = nullptr;
    int m_failures = 0;
    std::function<void()> m_settle;
};
