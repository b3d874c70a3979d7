// The question per project of --interactive, on the terminal, largest
// project first: "Engine2022  569.1 MiB  built 3 months ago  (143 files,
// 15 folders)  clean? [y/N/a/q/?]". y takes this one, n (or nothing) not,
// a this one and all the rest, q none of the rest, ? lists what this one
// would lose and asks again.
#pragma once

#include <ctime>
#include <set>
#include <vector>

#include "project_tally.h"

enum class ProjectAnswers {
    Answered,  // every question answered, or q: `chosen` holds the projects taken
    Stopped,   // end of input or a stop signal: nothing is to be deleted
};

// Asks about each of `rows` (settled, with their lines kept); the folder
// numbers of the projects taken go to `chosen`, one set per DIRECTORY
// (ProjectRow::directory), which holds as many as there are DIRECTORYs.
ProjectAnswers AskPerProject(const std::vector<ProjectRow>& rows, std::time_t now, std::vector<std::set<int>>& chosen);
