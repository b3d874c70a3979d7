// The command line's side of a run: log lines go to standard output as
// they are added, messages to standard error, and nothing waits for a user.
#pragma once

#include <cstdio>

#include "../engine/cleaning_log.h"
#include "../engine/platform_services.h"

// Prints each line as it is added; keeps the lines only when the log file
// will need them.
class ConsoleLog : public CleaningLog {
public:
    ConsoleLog(std::FILE* out, bool keepLines) : m_out(out), m_keepLines(keepLines) {}
    void Clear() override { m_lines.Clear(); m_count = 0; }
    void Append(const CString& line) override;
    int Count() const override { return m_count; }
    CString Line(int index) const override { return m_lines.Line(index); }

private:
    std::FILE* m_out;
    bool m_keepLines;
    MemoryLog m_lines;
    int m_count = 0;
};

class ConsoleHost : public CleaningHost {
public:
    explicit ConsoleHost(std::FILE* err) : m_err(err) {}
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    void ReadOptions() override {}
    void ShowMessage(const CString& text, UINT kind) override;
    // Folders that could not be listed so far.
    int ErrorCount() const { return m_errors; }

private:
    std::FILE* m_err;
    int m_errors = 0;
};
