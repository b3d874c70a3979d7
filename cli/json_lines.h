// --json: one JSON object per line on standard output, one per action,
// one per folder that could not be listed, and a closing summary.
//
// Paths are file names as the system holds them: bytes, not always UTF-8.
// A path is written as UTF-8 where it decodes; each byte that does not is
// written as the escape \udcXX (XX its value, 80 to ff). Valid UTF-8 never
// holds such a lone surrogate, so the escape is unambiguous, and JSON
// readers take it back (Python: json.loads, then
// .encode("utf-8", "surrogateescape") gives the original bytes).
#pragma once

#include <string>
#include <vector>

#include "../engine/request/action_report.h"
#include "output_stream.h"
#include "project_tallies.h"
#include "run_summary.h"

// `bytes` as a JSON string, quotes included.
std::string JsonString(const std::string& bytes);

class JsonLines {
public:
    explicit JsonLines(OutputStream& out) : m_out(out) {}
    // Objects still held (a run that ended without its summary: out of
    // memory) are written as they are, without their project.
    ~JsonLines();
    JsonLines(const JsonLines&) = delete;
    JsonLines& operator=(const JsonLines&) = delete;

    void Action(const ActionReport& report);
    // A folder that could not be listed, or a repository git could not
    // list: what the message says, and the system's (or git's) reason.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a path and two texts, named at every call
    void Unlistable(const CString& path, const std::string& message, const std::string& reason);
    // An IDE has this solution open: its caches stayed.
    void InUse(const CString& solution);
    void Error(const std::string& message);
    // `projects` settled first, when ByProject was called.
    void Summary(const RunSummary& summary, int status);

    // --by-project: every object gets a "project" field. A project is
    // settled only after the walk (ProjectMap), so the objects are held
    // until the summary and written then, in the order they came.
    // Each object is about the DIRECTORY whose tally is current as it comes.
    void ByProject(ProjectTallies* projects) { m_projects = projects; }

private:
    // `object` without its closing brace; `path` the entry it is about.
    void WriteAbout(std::string object, const CString& path, bool folder);
    void Write(const std::string& object);
    void WriteHeld();
    std::string ProjectsField() const;

    OutputStream& m_out;
    ProjectTallies* m_projects = nullptr;
    struct Held {
        std::string object;  // without its closing brace when `about`
        bool about = false;
        CString path;
        bool folder = false;
        const ProjectTally* tally = nullptr;  // the DIRECTORY's, when `about`
    };
    std::vector<Held> m_held;
    bool m_released = false;
};
