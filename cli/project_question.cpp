/*
 * Asks about the rows in the order given and adds each project taken to the set of its directory.
 * A typed line becomes an Answer first; a request for the list or an unknown word repeats the same
 * question, while the other answers go on to the next row or end the questions.
 */
#include "project_question.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "../engine/run/quoted_path.h"
#include "console_text.h"
#include "terminal_question.h"

namespace {

enum class Answer { Yes, No, All, Quit, List, Unknown };

Answer Read(const std::string& typed)
{
    std::string word;
    // White space is dropped wherever it stands and letters are lowered, so " Y " is yes and a
    // blank line is no.
    for (char c : typed)
        if (!std::isspace(static_cast<unsigned char>(c)))
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (word == "y" || word == "yes") return Answer::Yes;
    if (word.empty() || word == "n" || word == "no") return Answer::No;
    if (word == "a" || word == "all") return Answer::All;
    if (word == "q" || word == "quit") return Answer::Quit;
    if (word == "?") return Answer::List;
    return Answer::Unknown;
}

void List(const ProjectRow& row)
{
    for (const auto& [path, folder] : row.lines)
        PrintText(stderr, "  %s %s\n", folder ? "directory" : "file", QuotedPath(path).str().c_str());
}

}  // namespace

ProjectAnswers AskPerProject(const std::vector<ProjectRow>& rows, std::time_t now, std::vector<std::set<int>>& chosen)
{
    bool all = false;
    for (const ProjectRow& row : rows) {
        if (all) {
            // The sets are not made here: chosen must already have an entry at row.directory.
            chosen[row.directory].insert(row.project);
            continue;
        }
        const std::string question = DescribeProject(row, now) + "  clean? [y/N/a/q/?] ";
        for (;;) {
            std::string typed;
            // Projects taken earlier stay in chosen, so the caller must go by the result and not
            // by the sets.
            if (!TerminalQuestion::ReadAnswer(question.c_str(), typed)) return ProjectAnswers::Stopped;
            const Answer answer = Read(typed);
            if (answer == Answer::List) {
                List(row);
                continue;
            }
            if (answer == Answer::Unknown) {
                std::fputs("  y: clean it; n: keep it; a: clean it and all the rest; q: keep the rest; ?: list it\n",
                           stderr);
                continue;
            }
            // The projects taken before q still count.
            if (answer == Answer::Quit) return ProjectAnswers::Answered;
            if (answer == Answer::Yes || answer == Answer::All) chosen[row.directory].insert(row.project);
            all = answer == Answer::All;
            break;
        }
    }
    return ProjectAnswers::Answered;
}
