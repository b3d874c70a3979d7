#include "walk_watch.h"

// Passes every call on to the listing it wraps, and shows each entry to the watch.
class WatchedListing : public FolderListing {
public:
    WatchedListing(std::unique_ptr<FolderListing> listing, WalkWatch& watch, bool top, int parent)
        : m_listing(std::move(listing)), m_watch(watch), m_top(top), m_parent(parent)
    {
    }

    bool FindNextEntry() override
    {
        if (!m_listing->FindNextEntry()) return false;
        m_watch.Saw(*m_listing, m_top);
        if (m_watch.m_projects) m_watch.Map(*m_listing, m_folder, m_parent);
        return true;
    }
    EntryKind Kind() const override { return m_listing->Kind(); }
    CString GetFilePath() const override { return m_listing->GetFilePath(); }
    std::unique_ptr<FolderListing> OpenSubfolder() override
    {
        return Wrap(m_listing->OpenSubfolder(), m_watch, false, m_folder);
    }
    bool IsEntryInPlace() override { return m_listing->IsEntryInPlace(); }
    bool DeleteEntryFile() override { return m_listing->DeleteEntryFile(); }
    std::unique_ptr<HeldEntry> HoldEntry() override { return m_listing->HoldEntry(); }
    bool RemoveEntryFolder() override { return m_listing->RemoveEntryFolder(); }
    bool ReadEntryInfo(EntryInfo& info) override { return m_listing->ReadEntryInfo(info); }
    bool TrashEntry() override { return m_listing->TrashEntry(); }
    CString LastError() const override { return m_listing->LastError(); }
    bool ListingBroken() const override { return m_listing->ListingBroken(); }
    bool IsFileSystemRoot() const override { return m_listing->IsFileSystemRoot(); }
    bool IsTrashFolder() override { return m_listing->IsTrashFolder(); }
    std::unique_ptr<FolderListing> ListAgain() override { return m_listing->ListAgain(); }
    bool IsEntryHeldOpen() override { return m_listing->IsEntryHeldOpen(); }
    bool HoldsFile(const CString& name) override { return m_listing->HoldsFile(name); }
    bool ReadEntryText(std::string& text, std::size_t most) override { return m_listing->ReadEntryText(text, most); }

    static std::unique_ptr<FolderListing> Wrap(std::unique_ptr<FolderListing> listing, WalkWatch& watch, bool top,
                                               int parent)
    {
        if (!listing) return nullptr;
        return std::make_unique<WatchedListing>(std::move(listing), watch, top, parent);
    }

private:
    std::unique_ptr<FolderListing> m_listing;
    WalkWatch& m_watch;
    bool m_top;
    int m_parent;
    int m_folder = ProjectMap::kNoFolder;
};

std::unique_ptr<FolderListing> WalkWatch::OpenFolder(const CString& path)
{
    return WatchedListing::Wrap(m_files.OpenFolder(path), *this, true, ProjectMap::kNoFolder);
}

void WalkWatch::Map(const FolderListing& listing, int& folder, int parent)
{
    // A folder's path is known from its first entry; after that only files' names matter.
    if (folder != ProjectMap::kNoFolder && listing.Kind() != EntryKind::File) return;
    const std::string path = listing.GetFilePath().str();
    const std::size_t cut = path.rfind(m_files.Separator());
    if (cut == std::string::npos) return;
    if (folder == ProjectMap::kNoFolder) folder = m_projects->AddFolder(path.substr(0, cut), parent);
    if (listing.Kind() == EntryKind::File) m_projects->NoteFile(folder, std::string_view(path).substr(cut + 1));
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
