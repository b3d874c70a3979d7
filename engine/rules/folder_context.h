// What the profile's walk knows of each folder it is in, from the top
// folder down: the folder's own facts, what it inherits from the folders
// above it, and what of it has gone so far.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "folder_survey.h"
#include "modern_profile.h"

struct FolderContext {
    std::uint64_t visit = 0;  // this folder's number in the walk, from 1
    std::string name;         // empty for the folder cleaned itself
    FolderFacts facts;
    bool kept = false;  // a .tarnwick-keep holds it: never entered
    bool broken = false;

    bool outputContext = false;
    bool trackingFolder = false;
    bool cmakeTree = false;          // an output context of a CMake build tree, its root included
    bool cmakeBuild = false;         // inside a CMake build tree, not in a source folder of it
    bool cmakeBinary = false;        // a folder of it that CMake generates into
    bool cmakeSourceInside = false;  // the build tree's sources lie inside it
    bool projectAbove = false;       // a .sln or .vcxproj here or above, below the folder cleaned
    int vsLevel = -1;
    std::string vsSolution;            // NAME, inside .vs\NAME
    std::vector<std::string> vsInUse;  // inside .vs: its folders that an IDE has open
    std::string inUse;                 // the open solution whose caches would lie here
    std::string solution;              // the solution whose caches would lie here, open or not
    bool platformFolder = false;       // x64 and its kin, with a project beside or above

    // Swept whole: every file goes by this rule (or only its own files,
    // for a *.tlog folder) and each folder goes once emptied.
    ProfileRule sweep = ProfileRule::None;
    int sweepDepth = 0;  // 0 for the folder swept itself

    // What has left it: a folder goes only once all of it went.
    std::uint64_t entries = 0;
    std::uint64_t gone = 0;
    bool buildOutputWent = false;
    std::uint64_t enteredChild = 0;  // the visit its subfolder being entered gets
    std::uint64_t contents = 0;      // the disposal's first action on what it holds (Disposal::ActionsSoFar)

    FolderSpot Spot() const
    {
        FolderSpot spot;
        spot.facts = &facts;
        spot.outputContext = outputContext;
        spot.trackingFolder = trackingFolder;
        spot.cmakeBinary = cmakeBinary;
        spot.vsLevel = vsLevel;
        return spot;
    }
};
