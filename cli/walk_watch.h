// A file system that notes what a walk lists through it: how the walk
// spells the top folder (the part of its first entry's path before the
// name), for the tracked-file guard, which must compare the walk's paths
// with git's; and whether the tree holds a Visual Studio solution or
// project file (.sln, .slnx, .vcxproj, .vcproj, .dsw, .dsp), for the
// warning before the question on a terminal.
#pragma once

#include <functional>
#include <memory>

#include "../engine/fs/platform_services.h"

class WalkWatch : public FileSystem {
public:
    // `onTopSpelled`, if set, hears the top folder's spelling once, before
    // the walk can ask anything about its entries. Names are looked at for
    // project files only when `lookForProjects`.
    WalkWatch(FileSystem& files, std::function<void(const CString&)> onTopSpelled, bool lookForProjects)
        : m_files(files), m_onTopSpelled(std::move(onTopSpelled)), m_lookForProjects(lookForProjects)
    {
    }

    std::unique_ptr<FolderListing> OpenFolder(const CString& path) override;
    CString LastError() const override { return m_files.LastError(); }
    char Separator() const override { return m_files.Separator(); }
    bool NamesIgnoreCase() const override { return m_files.NamesIgnoreCase(); }

    bool ProjectFileSeen() const { return m_seen; }
    // Whether `path` names a solution or project file, in any letter case.
    static bool IsProjectFile(const CString& path);

private:
    friend class WatchedListing;
    void Saw(const FolderListing& listing, bool top);

    FileSystem& m_files;
    std::function<void(const CString&)> m_onTopSpelled;
    bool m_lookForProjects;
    bool m_seen = false;
    bool m_topSpelled = false;
};
