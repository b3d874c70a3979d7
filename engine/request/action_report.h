// What a run did, one action at a time: the reports its listeners hear.
#pragma once

#include <cstdint>

#include "../../framework/cstring.h"
#include "profile_rule.h"

struct FileCategoryInfo;

enum class CleaningAction {
    RemoveFile,    // a file's line: deleted, previewed or moved to the trash
    RemoveFolder,  // a build output folder's line, or a subfolder moved to the trash whole
};

// How the run disposes of what it logs, chosen once for the whole run.
enum class DisposalKind {
    Delete,   // deletes and removes: the dialog's run and the command line's default
    Preview,  // changes nothing; every action is taken to succeed
    Trash,    // moves each file, and each build output folder whole, to the trash
};

// One action and how it ended, reported once it was attempted.
struct ActionReport {
    CleaningAction action = CleaningAction::RemoveFile;
    // What was done, or would have been: listeners need no flags of their own.
    DisposalKind disposal = DisposalKind::Delete;
    CString path;
    // A file: the category it was deleted for; null inside a build output folder.
    const FileCategoryInfo* category = nullptr;
    // What the command line's profile took it by (profile_rule.h); None
    // for a category's file, a build output folder and what it held.
    ProfileRule rule = ProfileRule::None;
    // A folder: true for a build output folder with its own log line;
    // false for a subfolder of a kept one that went to the trash whole.
    bool buildOutputFolder = false;
    // A file: its length when sizes are measured. A folder: what the files
    // deleted inside it held, and how many they were.
    std::uint64_t bytes = 0;
    std::uint64_t files = 0;
    // A file: its last modification (seconds since 1970, UTC), read with
    // its length; 0 when sizes are not measured.
    std::int64_t modified = 0;
    bool ok = true;
    CString error;  // the system's reason when !ok
    // False for an action whose line was logged but that a stop kept from
    // being attempted: nothing was touched (`ok` is false, with no error).
    bool attempted = true;
    // A file that went to the trash inside its folder: `ok` and `error` are
    // the folder's, which is reported right after its files.
    bool withFolder = false;
    // The walk's number of the folder it lay in, when the walk counts
    // what left that folder (0 otherwise): a folder emptied that way goes.
    std::uint64_t folderVisit = 0;
};
