// The guard of a run after the question per project (--interactive): what
// lies outside the projects chosen stays, whatever the rules say; what
// lies inside one is then asked of the guard it wraps (the files git
// keeps), if any.
//
// Projects are those the preview settled (ProjectMap), by the paths the
// preview listed: the run walks the same folder, spelled the same. What
// was made since the preview belongs where its nearest folder the
// preview listed does; a path the preview cannot place stays.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "../engine/request/entry_guard.h"
#include "project_map.h"

class ProjectGuard : public EntryGuard {
public:
    // `chosen`: the folder numbers of the projects chosen in `map`
    // (settled); `inner` may be null.
    ProjectGuard(const ProjectMap& map, const std::set<int>& chosen, EntryGuard* inner);

    bool KeepsFile(const CString& path, EntryPlace place) override;
    bool KeepsFolder(const CString& path) override;

private:
    bool Chosen(int folder) const;

    const ProjectMap& m_map;
    std::set<int> m_chosen;
    EntryGuard* m_inner;
    // By folder number: the folder, or one below it, lies in a project not chosen.
    std::vector<bool> m_holdsKept;
};
