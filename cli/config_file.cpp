#include "config_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "../engine/run/quoted_path.h"
#include "platform.h"

namespace {

// The options that delete more than a run without them: each must be
// typed for the run it is meant for, never kept for every run.
const char* const kTypedOnly[] = {"include-tracked", "include-untracked", "cross-file-systems"};
// The options that mean nothing in the file.
const char* const kCommandLineOnly[] = {"help", "version", "no-config"};

bool Listed(const std::string& name, const char* const* first, const char* const* last)
{
    return std::any_of(first, last, [&name](const char* listed) { return name == listed; });
}

const char kNoOption[] = " is no option: the config file holds options only, DIRECTORY goes on the command line";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string Trimmed(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// A line's arguments: the option, and the value after a blank when the
// option has no '=' ("--jobs 4", "-j 4"), as the two words of a command
// line; the value keeps its inner blanks ("--exclude=third party/**").
std::vector<std::string> ArgumentsOf(const std::string& text)
{
    const std::size_t blank = text.find_first_of(" \t");
    const std::size_t equals = text.find('=');
    if (blank == std::string::npos || (equals != std::string::npos && equals < blank)) return {text};
    return {text.substr(0, blank), Trimmed(text.substr(blank))};
}

CommandLine LineError(CommandLine line, const std::string& place, const std::string& message)
{
    line.action = CommandLine::Action::UsageError;
    line.error = (place + ": " + message).c_str();
    return line;
}

// One line of the file onto `line`; the error message, empty when it is good.
std::string ApplyLine(CommandLine& line, const std::string& text)
{
    if (text.size() < 2 || text[0] != '-' || text == "--") return ShownArgument(text.c_str()) + kNoOption;
    CommandLine scratch = line;
    std::vector<std::string> taken;
    ParseArguments(scratch, ArgumentsOf(text), &taken);
    if (scratch.action == CommandLine::Action::UsageError) return scratch.error.str();
    for (const std::string& name : taken) {
        if (Listed(name, std::begin(kTypedOnly), std::end(kTypedOnly)))
            return "--" + name + " deletes more than the defaults: it must be typed on the command line";
        if (Listed(name, std::begin(kCommandLineOnly), std::end(kCommandLineOnly)))
            return "--" + name + " belongs on the command line, not in the config file";
    }
    if (scratch.directories.size() > line.directories.size())
        return ShownArgument(scratch.directories.back()) + kNoOption;
    line = scratch;
    return {};
}

enum class Read { Done, Missing, Failed };

struct FileText {
    Read read = Read::Missing;
    std::string text;
    std::string reason;  // why it could not be read
};

FileText ReadFile(const std::string& path)
{
    FileText file;
    bool missing = false;
    std::FILE* stream = OpenConfigFile(path, missing, file.reason);
    if (stream == nullptr) {
        file.read = missing ? Read::Missing : Read::Failed;
        return file;
    }
    file.read = Read::Failed;
    char buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, stream)) > 0) file.text.append(buffer, count);
    if (std::ferror(stream) != 0)
        file.reason = std::strerror(errno);
    else
        file.read = Read::Done;
    std::fclose(stream);
    return file;
}

// The options of the file's text, each line's arguments onto `line`;
// false, with `line` a UsageError naming `shown` (the file) and the line,
// for the first line the file cannot hold.
bool ApplyText(CommandLine& line, const FileText& file, const std::string& shown)
{
    const std::string& text = file.text;
    std::size_t number = 0;
    for (std::size_t begin = 0; begin < text.size();) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        std::string raw = text.substr(begin, end - begin);
        begin = end + 1;
        ++number;
        // A byte-order mark, as Windows' editors put before the first line.
        if (number == 1 && raw.rfind("\xEF\xBB\xBF", 0) == 0) raw.erase(0, 3);
        const std::string option = Trimmed(raw);
        if (option.empty() || option[0] == '#') continue;
        // An option's text ends at a NUL byte: the rest would be dropped.
        const std::string message = option.find('\0') != std::string::npos
                                        ? "the line holds a NUL byte, which no option can"
                                        : ApplyLine(line, option);
        if (message.empty()) continue;
        line = LineError(line, shown + ":" + std::to_string(number), message);
        return false;
    }
    return true;
}

// A variable that is set and not empty, as the run holds paths.
bool NonEmptyVariable(const char* name, std::string& value)
{
    return EnvironmentVariable(name, value) && !value.empty();
}

}  // namespace

std::string ConfigFilePath(bool& named)
{
    named = false;
    std::string value;
    if (EnvironmentVariable("TARNWICK_CONFIG", value)) {
        named = !value.empty();
        return value;
    }
#ifdef _WIN32
    if (NonEmptyVariable("APPDATA", value)) return value + "\\Tarnwick\\config";
#else
    // A relative XDG_CONFIG_HOME is to be ignored, as freedesktop.org's
    // rules for XDG base directories say.
    if (NonEmptyVariable("XDG_CONFIG_HOME", value) && value[0] == '/') return value + "/tarnwick/config";
    if (NonEmptyVariable("HOME", value)) return value + "/.config/tarnwick/config";
#endif
    return {};
}

CommandLine ParseWithConfigFile(int argc, const char* const argv[])
{
    CommandLine typed = ParseCommandLine(argc, argv, false);
    if (typed.action != CommandLine::Action::Clean || typed.noConfig) {
        CheckComplete(typed);
        return typed;
    }
    bool named = false;
    const std::string path = ConfigFilePath(named);
    const FileText file = path.empty() ? FileText() : ReadFile(path);
    const std::string shown = QuotedPath(path.c_str()).str();
    if (file.read == Read::Failed) return LineError(typed, "cannot read the config file " + shown, file.reason);
    if (file.read == Read::Missing && named)
        return LineError(typed, "cannot read the config file " + shown, std::strerror(ENOENT));
    if (file.read == Read::Missing) {
        CheckComplete(typed);
        return typed;
    }
    CommandLine line;
    if (!ApplyText(line, file, shown)) return line;
    line.excludesFromConfig = line.excludes.size();
    std::vector<std::string> arguments(argv + 1, argv + argc);
    ParseArguments(line, arguments);
    CheckComplete(line);
    return line;
}
