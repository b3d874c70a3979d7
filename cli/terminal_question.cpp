/*
 * Judges a typed answer without regard to surrounding white space or letter case: " Yes " passes,
 * "yeah" and an empty line do not.
 */
#include "terminal_question.h"

#include <cctype>

bool IsYes(const std::string& answer)
{
    std::size_t start = 0, end = answer.size();
    while (start < end && std::isspace(static_cast<unsigned char>(answer[start]))) ++start;
    while (end > start && std::isspace(static_cast<unsigned char>(answer[end - 1]))) --end;
    std::string word;
    for (std::size_t i = start; i < end; ++i)
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(answer[i])));
    return word == "y" || word == "yes";
}
