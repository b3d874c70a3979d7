/*
 * Keeps what runs of git share for the life of the process: the settings, and the folders whose
 * answer came too late, which Run checks before it starts git.
 */
#include "git_command.h"

#include <set>
#include <string>

// The POSIX side compares whole names, so GIT_CONFIG does not cover GIT_CONFIG_COUNT. Fewer than
// 16 names would leave null pointers for its strlen.
const char* const GitCommand::kDroppedVariables[16] = {
    "GIT_DIR",       "GIT_WORK_TREE",         "GIT_INDEX_FILE",          "GIT_COMMON_DIR",
    "GIT_NAMESPACE", "GIT_OBJECT_DIRECTORY",  "GIT_CEILING_DIRECTORIES", "GIT_DISCOVERY_ACROSS_FILESYSTEM",
    "GIT_CONFIG",    "GIT_CONFIG_PARAMETERS", "GIT_CONFIG_COUNT",        "GIT_PREFIX",
    "GIT_PAGER",     "GIT_TERMINAL_PROMPT",   "GIT_OPTIONAL_LOCKS",      "GIT_ALTERNATE_OBJECT_DIRECTORIES",
};

namespace {

GitSettings s_settings;
std::set<std::string> s_givenUp;  // asked from the walk's thread only

}  // namespace

void GitCommand::Configure(const GitSettings& settings) { s_settings = settings; }

const GitSettings& GitCommand::Settings() { return s_settings; }

std::string GitCommand::TimedOutReason()
{
    // Reads the limit now set, not the one that passed.
    return "git did not answer within " + std::to_string(s_settings.timeoutSeconds) + " s";
}

// Compares spellings: "/a" and "/a/" are two folders here.
bool GitCommand::GaveUpOn(const CString& folder) { return s_givenUp.count(folder.str()) != 0; }

void GitCommand::GiveUp(const CString& folder) { s_givenUp.insert(folder.str()); }
