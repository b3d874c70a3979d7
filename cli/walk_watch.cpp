#include "walk_watch.h"

// Passes every call on to the listing it wraps, and shows each entry to the watch.
class WatchedListing : public FolderListing {
public:
    WatchedListing(std::unique_ptr<FolderListing> listing, WalkWatch& watch, bool top)
        : m_listing(std::move(listing)), m_watch(watch), m_top(top)
    {
    }
    ~WatchedListing() override
    {
        if (!m_top) m_watch.Closed(*m_listing);
    }
    WatchedListing(const WatchedListing&) = delete;
    WatchedListing& operator=(const WatchedListing&) = delete;

    bool FindNextEntry() override
    {
        if (!m_listing->FindNextEntry()) return false;
        m_watch.Saw(*m_listing, m_top);
        return true;
    }
    EntryKind Kind() const override { return m_listing->Kind(); }
    CString GetFilePath() const override { return m_listing->GetFilePath(); }
    std::unique_ptr<FolderListing> OpenSubfolder() override
    {
        std::unique_ptr<FolderListing> sub = Wrap(m_listing->OpenSubfolder(), m_watch, false);
        if (sub) m_watch.Opened(m_listing->GetFilePath().str(), *static_cast<WatchedListing&>(*sub).m_listing);
        return sub;
    }
    bool IsEntryInPlace() override { return m_listing->IsEntryInPlace(); }
    bool DeleteEntryFile() override { return m_listing->DeleteEntryFile(); }
    std::unique_ptr<HeldEntry> HoldEntry() override { return m_listing->HoldEntry(); }
    bool HeldEntriesReadInfo() const override { return m_listing->HeldEntriesReadInfo(); }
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
    Presence ListsEntry(const CString& name) override { return m_listing->ListsEntry(name); }

    static std::unique_ptr<FolderListing> Wrap(std::unique_ptr<FolderListing> listing, WalkWatch& watch, bool top)
    {
        if (!listing) return nullptr;
        return std::make_unique<WatchedListing>(std::move(listing), watch, top);
    }

private:
    std::unique_ptr<FolderListing> m_listing;
    WalkWatch& m_watch;
    bool m_top;
};

std::unique_ptr<FolderListing> WalkWatch::OpenFolder(const CString& path)
{
    return WatchedListing::Wrap(m_files.OpenFolder(path), *this, true);
}

void WalkWatch::Opened(const std::string& folder, FolderListing& listing)
{
    // The walk goes depth first, so a folder opened lies in the one opened
    // last; one that does not (no walk of this program's) starts afresh,
    // and the folders before it are asked of the system.
    if (!m_open.empty()) {
        const std::size_t outer = m_open.back().length;
        if (folder.size() <= outer || folder.compare(0, outer, m_chain, 0, outer) != 0 ||
            folder[outer] != m_files.Separator())
            m_open.clear();
    }
    m_chain = folder;
    m_open.push_back({folder.size(), &listing});
}

void WalkWatch::Closed(const FolderListing& listing)
{
    for (auto it = m_open.rbegin(); it != m_open.rend(); ++it)
        if (it->listing == &listing) {
            m_open.erase(std::next(it).base());
            return;
        }
}

Presence WalkWatch::ListedGitEntry(const std::string& folder) const
{
    for (auto it = m_open.rbegin(); it != m_open.rend(); ++it)
        if (it->length == folder.size() && m_chain.compare(0, it->length, folder) == 0)
            return it->listing->ListsEntry(".git");
    return Presence::Unknown;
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
