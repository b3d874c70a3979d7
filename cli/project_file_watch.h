// A file system that notes, as a walk lists it, whether the tree holds a
// Visual Studio solution or project file (.sln, .slnx, .vcxproj, .vcproj,
// .dsw, .dsp). The preview before the question on a terminal walks through
// it: a tree without one is likely not the tree the user meant.
#pragma once

#include <memory>

#include "../engine/platform_services.h"

class ProjectFileWatch : public FileSystem {
public:
    explicit ProjectFileWatch(FileSystem& files) : m_files(files) {}

    std::unique_ptr<FolderListing> OpenFolder(const CString& path) override;
    char Separator() const override { return m_files.Separator(); }
    bool NamesIgnoreCase() const override { return m_files.NamesIgnoreCase(); }

    bool Seen() const { return m_seen; }
    // Whether `path` names a solution or project file, in any letter case.
    static bool IsProjectFile(const CString& path);

private:
    FileSystem& m_files;
    bool m_seen = false;
};
