#include "git_command.h"

#include <string>

const char* const GitCommand::kDroppedVariables[16] = {
    "GIT_DIR",       "GIT_WORK_TREE",         "GIT_INDEX_FILE",          "GIT_COMMON_DIR",
    "GIT_NAMESPACE", "GIT_OBJECT_DIRECTORY",  "GIT_CEILING_DIRECTORIES", "GIT_DISCOVERY_ACROSS_FILESYSTEM",
    "GIT_CONFIG",    "GIT_CONFIG_PARAMETERS", "GIT_CONFIG_COUNT",        "GIT_PREFIX",
    "GIT_PAGER",     "GIT_TERMINAL_PROMPT",   "GIT_OPTIONAL_LOCKS",      "GIT_ALTERNATE_OBJECT_DIRECTORIES",
};

namespace {

GitSettings s_settings;

}  // namespace

void GitCommand::Configure(const GitSettings& settings) { s_settings = settings; }

const GitSettings& GitCommand::Settings() { return s_settings; }

std::string GitCommand::TimedOutReason()
{
    return "git did not answer within " + std::to_string(s_settings.timeoutSeconds) + " s";
}
