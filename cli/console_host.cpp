#include "console_host.h"

#include "console_text.h"

void ConsoleLog::Append(const CString& line)
{
    if (m_out) {
        ProgressLine::Pause pause(m_progress);
        m_out->WriteLine(line, static_cast<std::size_t>(line.GetLength()));
    }
    if (m_keepLines) m_lines.Append(line);
    ++m_count;
}

// Each line of an action goes out in its two parts, with no copy of its
// own, unless the log file needs it kept.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): an action's words and its path, named at every call
void ConsoleLog::AppendAction(const CString& words, const CString& path, CString& room)
{
    if (m_keepLines || !m_out) {
        CleaningLog::AppendAction(words, path, room);
        return;
    }
    ProgressLine::Pause pause(m_progress);
    m_out->WriteLine(words, static_cast<std::size_t>(words.GetLength()), path,
                     static_cast<std::size_t>(path.GetLength()));
    ++m_count;
}

void ConsoleHost::ShowMessage(const CString& text, UINT kind)
{
    (void)kind;
    // With both streams in one file (`>out 2>&1`) the lines logged so far
    // must land before the message, not after it when the buffer fills.
    m_out.Flush();
    ProgressLine::Pause pause(m_progress);
    PrintText(m_err, "%s\n", static_cast<const char*>(text));
    std::fflush(m_err);
}
