// What a run must leave in place whatever the rules say: on the command
// line, the files that a version-control system keeps (tracked by git,
// new work git does not ignore, or with --ignored-only whatever git does
// not ignore). The dialog's run has none.
//
// The walk asks before each deletion, removal or move; an entry the guard
// keeps gets no line, is not counted and is not attempted.
#pragma once

#include "../../framework/cstring.h"

// Where a file the rules would take lies: among the sources, or in a
// build output folder (or, with the command line's profile, an output
// context), where whatever a build left goes, however new.
enum class EntryPlace { Sources, BuildOutput };

class EntryGuard {
public:
    virtual ~EntryGuard() = default;
    // Whether the file (or link) `path`, which the rules would take, stays.
    virtual bool KeepsFile(const CString& path, EntryPlace place) = 0;
    // Whether the folder `path`, which the rules would remove (a build
    // output folder, or a folder inside one) or move to the trash whole,
    // holds something that stays, at any depth. Asked after every file of
    // the folder was asked about when the folder is emptied first, before
    // the folder is entered when it would go whole. Only folders of build
    // output are asked about: any other folder stays while it holds a file.
    virtual bool KeepsFolder(const CString& path) = 0;
};
