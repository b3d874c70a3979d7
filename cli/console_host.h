// The command line's side of a run: log lines go to standard output as
// they are added, messages to standard error, and nothing waits for a user.
#pragma once

#include <cstdio>

#include "../engine/run/cleaning_log.h"
#include "../engine/run/cleaning_host.h"
#include "output_stream.h"
#include "progress_line.h"

// Prints each line as it is added (unless `out` is null: the JSON lines
// take its place); keeps the lines only when the log file will need them.
// `progress`, when standard output shares the terminal with the progress
// line, is cleared before each line.
class ConsoleLog : public CleaningLog {
public:
    ConsoleLog(OutputStream* out, bool keepLines, ProgressLine* progress = nullptr)
        : m_out(out), m_keepLines(keepLines), m_progress(progress)
    {
    }
    // A log is made for one run, and holds the lines of every DIRECTORY
    // in it: each folder's engine clears the log as it starts, which must
    // not lose what the folders before it logged.
    void Clear() override {}
    void Append(const CString& line) override;
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): an action's words and its path, named at every call
    void AppendAction(const CString& words, const CString& path, CString& room) override;
    int Count() const override { return m_count; }
    CString Line(int index) const override { return m_lines.Line(index); }

private:
    OutputStream* m_out;
    bool m_keepLines;
    ProgressLine* m_progress;
    MemoryLog m_lines;
    int m_count = 0;
};

class ConsoleHost : public CleaningHost {
public:
    ConsoleHost(OutputStream& out, std::FILE* err, ProgressLine* progress = nullptr)
        : m_out(out), m_err(err), m_progress(progress)
    {
    }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    void ReadOptions() override {}
    void ShowMessage(const CString& text, UINT kind) override;
    // Not the dialog's message: the run's reporter names the folder, with
    // the system's reason, and counts it among the failures.
    void OnUnlistableFolder(const UnlistedFolder& folder) override { (void)folder; }

private:
    OutputStream& m_out;
    std::FILE* m_err;
    ProgressLine* m_progress;
};
