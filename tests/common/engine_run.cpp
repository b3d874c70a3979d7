/*
 * Runs the engine once over a directory and gives tests helpers to check what it logged and which
 * messages it showed. Start passes the options, log and host of a TestRun to RunEngineOnce, and
 * Lines and Messages read them afterwards. Separate checks work on the log lines alone, or on a
 * file's bytes.
 */
#include "engine_run.h"

#include "engine_run_once.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

// m_own must be declared before m_files, because members are initialised in declaration order and
// m_files is set from *m_own.
TestRun::TestRun(const std::string& directory) : m_own(PlatformFileSystem()), m_files(*m_own)
{
    options.m_strDirectory = directory.c_str();
}

TestRun::TestRun(const std::string& directory, FileSystem& files) : m_files(files)
{
    options.m_strDirectory = directory.c_str();
}

bool TestRun::Start(const RunModes& modes, RunListener* listener)
{
    bool started = RunEngineOnce(options, log, host, m_files, modes, listener);
    // Checked even when the run did not start: each wait begun must have been ended.
    EXPECT_EQ(host.waitDepth, 0);
    return started;
}

std::vector<std::string> TestRun::Lines() const { return LogLines(log); }

std::vector<std::string> TestRun::Messages() const
{
    std::vector<std::string> texts;
    for (const ShownMessage& message : host.messages) {
        // Another kind fails the test, but its text is still returned.
        EXPECT_EQ(message.kind, kMessageError) << message.text;
        texts.push_back(message.text);
    }
    return texts;
}

std::vector<std::string> CleanLines(const std::string& directory)
{
    TestRun run(directory);
    EXPECT_TRUE(run.Start());
    for (const ShownMessage& message : run.host.messages) ADD_FAILURE() << "message: " << message.text;
    return run.Lines();
}

std::string Deleting(const std::string& path) { return "Deleting file " + path; }

std::string Removing(const std::string& path) { return "Removing directory " + path; }

std::vector<std::string> Sorted(std::vector<std::string> lines)
{
    std::sort(lines.begin(), lines.end());
    return lines;
}

namespace {
const std::string kDeleting = "Deleting file ";
const std::string kRemoving = "Removing directory ";

bool StartsWith(const std::string& text, const std::string& prefix)
{
    // compare stops at the end of a shorter text, which then counts as no match.
    return text.compare(0, prefix.size(), prefix) == 0;
}
}  // namespace

void ExpectSubtreeBlocks(const std::vector<std::string>& lines)
{
    std::map<std::string, std::vector<std::size_t>> members;  // folder -> lines inside it
    std::map<std::string, std::size_t> removal;               // folder -> its own line
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string path;
        if (StartsWith(lines[i], kDeleting)) {
            path = lines[i].substr(kDeleting.size());
        } else if (StartsWith(lines[i], kRemoving)) {
            path = lines[i].substr(kRemoving.size());
            removal[path] = i;
            // The removal counts as part of its own folder's block, so it can be required to be
            // the last line there.
            members[path].push_back(i);
        } else {
            ADD_FAILURE() << "not a log line of the engine: " << lines[i];
            continue;
        }
        // Starting at 1 skips a leading slash: "/t/a/x.obj" is entered under "/t" and "/t/a".
        for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
            members[path.substr(0, slash)].push_back(i);
    }
    for (const auto& [folder, indices] : members) {
        // Indices ascend without repeats, so 3, 4, 5 passes (5 - 3 + 1 = 3), while 3, 5 fails (3
        // against 2).
        EXPECT_EQ(indices.back() - indices.front() + 1, indices.size())
            << "the lines of " << folder << " are not one block";
        auto own = removal.find(folder);
        if (own != removal.end()) {
            EXPECT_EQ(own->second, indices.back()) << "something inside " << folder << " is logged after its removal";
        }
    }
}

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The marker keeps a file that cannot be opened distinct from an empty one, which gives "".
    if (!in) return "<missing>";
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}
