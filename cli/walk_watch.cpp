#include "walk_watch.h"

#include "../engine/fs/forwarding_listing.h"

// Passes every call on to the listing it wraps, and shows each entry to the watch.
class WatchedListing : public ForwardingListing {
public:
    WatchedListing(std::unique_ptr<FolderListing> listing, WalkWatch& watch, bool top)
        : ForwardingListing(std::move(listing)), m_watch(watch), m_top(top)
    {
    }

    bool FindNextEntry() override
    {
        if (!ForwardingListing::FindNextEntry()) return false;
        m_watch.Saw(Wrapped(), m_top);
        return true;
    }
    std::unique_ptr<FolderListing> OpenSubfolder() override
    {
        return Wrap(ForwardingListing::OpenSubfolder(), m_watch, false);
    }

    static std::unique_ptr<FolderListing> Wrap(std::unique_ptr<FolderListing> listing, WalkWatch& watch, bool top)
    {
        if (!listing) return nullptr;
        return std::make_unique<WatchedListing>(std::move(listing), watch, top);
    }

private:
    WalkWatch& m_watch;
    bool m_top;
};

std::unique_ptr<FolderListing> WalkWatch::OpenFolder(const CString& path)
{
    return WatchedListing::Wrap(m_files.OpenFolder(path), *this, true);
}

void WalkWatch::Saw(const FolderListing& listing, bool top)
{
    if (top && !m_topSpelled && m_onTopSpelled) {
        // The listed folder's path, one separator, the entry's name.
        const std::string path = listing.GetFilePath().str();
        m_topSpelled = true;
        m_onTopSpelled(path.substr(0, path.rfind(m_files.Separator())).c_str());
    }
    if (m_lookForProjects && !m_seen && listing.Kind() == EntryKind::File)
        m_seen = IsProjectFile(listing.GetFilePath());
}

bool WalkWatch::IsProjectFile(const CString& path)
{
    CString lower = path;
    lower.MakeLower();
    for (const char* extension : {".sln", ".slnx", ".vcxproj", ".vcproj", ".dsw", ".dsp"}) {
        const int length = static_cast<int>(std::char_traits<char>::length(extension));
        if (lower.GetLength() > length && lower.Right(length) == extension) return true;
    }
    return false;
}
