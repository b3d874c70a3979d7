// A file system that notes what a walk lists through it: how the walk
// spells the top folder (the part of its first entry's path before the
// name), for the tracked-file guard, which must compare the walk's paths
// with git's; and whether the tree holds a Visual Studio solution or
// project file (.sln, .slnx, .vcxproj, .vcproj, .dsw, .dsp), for the
// warning before the question on a terminal. And which folders the walk
// has open, so that the guard can ask their listings whether they hold a
// .git entry instead of asking the system for each folder; and, for --by-project, each
// folder listed and the names in it that make a project (ProjectMap).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../engine/fs/platform_services.h"
#include "project_map.h"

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
    // Whether `folder`, one the walk has open below the top folder,
    // holds an entry named .git, as its listing tells; Unknown for any
    // other folder, and where the listing cannot tell.
    Presence ListedGitEntry(const std::string& folder) const;
    // Every folder listed from now on, and its names, go to `projects`.
    void MapProjects(ProjectMap* projects) { m_projects = projects; }
    // Whether `path` names a solution or project file, in any letter case.
    static bool IsProjectFile(const CString& path);

private:
    friend class WatchedListing;
    void Saw(const FolderListing& listing, bool top);
    void Opened(const std::string& folder, FolderListing& listing);
    void Closed(const FolderListing& listing);

    // An open folder: the first `length` bytes of m_chain, and its listing.
    struct ListedFolder {
        std::size_t length;
        FolderListing* listing;
    };
    // `folder`: the listing's number in the map (kNoFolder until its first
    // entry shows its path), in `parent`.
    void Map(const FolderListing& listing, int& folder, int parent);

    FileSystem& m_files;
    std::function<void(const CString&)> m_onTopSpelled;
    bool m_lookForProjects;
    ProjectMap* m_projects = nullptr;
    bool m_seen = false;
    bool m_topSpelled = false;
    // The subfolders the walk has open, outermost first, each inside the
    // one before it; their paths are held as lengths into the deepest one's,
    // so that a deep tree costs memory in proportion to its depth.
    std::vector<ListedFolder> m_open;
    std::string m_chain;
};
