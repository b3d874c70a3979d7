// The cleaning log: ordered lines without line ends. The dialog keeps them
// in its list box; elsewhere they live in memory.
#pragma once

#include <vector>

#include "../../framework/cstring.h"

// The log file's name, written in the current directory when the user asks for it.
extern const char kLogFileName[];  // "Cleaning Log.txt"

class CleaningLog {
public:
    virtual ~CleaningLog() = default;
    virtual void Clear() = 0;
    // Adds a line after the last; a line the store refuses is simply missing.
    virtual void Append(const CString& line) = 0;
    // Adds the line of an action: `words`, then `path`. Put together in
    // `room`, which the caller keeps from line to line so that a line costs
    // no allocation; a log that writes out the two parts needs no room.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): an action's words and its path, named at every call
    virtual void AppendAction(const CString& words, const CString& path, CString& room)
    {
        room = words;
        room += path;
        Append(room);
    }
    virtual int Count() const = 0;
    virtual CString Line(int index) const = 0;
};

class MemoryLog : public CleaningLog {
public:
    void Clear() override { m_lines.clear(); }
    void Append(const CString& line) override { m_lines.push_back(line); }
    int Count() const override { return static_cast<int>(m_lines.size()); }
    CString Line(int index) const override { return m_lines.at(static_cast<std::size_t>(index)); }
    const std::vector<CString>& Lines() const { return m_lines; }

private:
    std::vector<CString> m_lines;
};
