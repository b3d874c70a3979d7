/*
 * Wraps the listings of a file system so that a folder walk is noted as it goes. OpenFolder wraps
 * the top listing and OpenSubfolder the ones below it, so one watch hears of the whole tree. An
 * entry passes through Saw, and through Map when a project map is set, before the walker gets it.
 * Opened and Closed keep the stack of subfolders that ListedGitEntry searches. Closed is called
 * from a listing's destructor, so the watch must outlive the listings it hands out.
 */
#include "walk_watch.h"

#include "../engine/fs/forwarding_listing.h"

// Passes every call on to the listing it wraps, and shows each entry to the watch.
class WatchedListing : public ForwardingListing {
public:
    WatchedListing(std::unique_ptr<FolderListing> listing, WalkWatch& watch, bool top, int parent)
        : ForwardingListing(std::move(listing)), m_watch(watch), m_top(top), m_parent(parent)
    {
    }
    ~WatchedListing() override
    {
        // The top listing was never given to Opened, so there is nothing to take back for it.
        if (!m_top) m_watch.Closed(Wrapped());
    }
    WatchedListing(const WatchedListing&) = delete;
    WatchedListing& operator=(const WatchedListing&) = delete;

    bool FindNextEntry() override
    {
        if (!ForwardingListing::FindNextEntry()) return false;
        m_watch.Saw(Wrapped(), m_top);
        if (m_watch.m_projects) m_watch.Map(Wrapped(), m_folder, m_parent);
        return true;
    }
    std::unique_ptr<FolderListing> OpenSubfolder() override
    {
        std::unique_ptr<FolderListing> sub = Wrap(ForwardingListing::OpenSubfolder(), m_watch, false, m_folder);
        // Wrap makes nothing but WatchedListing, so the cast holds. The inner listing is
        // registered, the same address the destructor later gives to Closed.
        if (sub) m_watch.Opened(GetFilePath().str(), static_cast<WatchedListing&>(*sub).Wrapped());
        return sub;
    }

    static std::unique_ptr<FolderListing> Wrap(std::unique_ptr<FolderListing> listing, WalkWatch& watch, bool top,
                                               int parent)
    {
        if (!listing) return nullptr;
        return std::make_unique<WatchedListing>(std::move(listing), watch, top, parent);
    }

private:
    WalkWatch& m_watch;
    bool m_top;
    int m_parent;
    // Set by Map through a reference at the first entry, then handed to subfolders as their
    // parent.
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
    // With "/src/app/main.vcxproj" the folder added is "/src/app" and the name noted
    // "main.vcxproj".
    if (folder == ProjectMap::kNoFolder) folder = m_projects->AddFolder(path.substr(0, cut), parent);
    if (listing.Kind() == EntryKind::File) m_projects->NoteFile(folder, std::string_view(path).substr(cut + 1));
}

void WalkWatch::Opened(const std::string& folder, FolderListing& listing)
{
    // The walk goes depth first, so a folder opened lies in the one opened
    // last; one that does not (no walk of this program's) starts afresh,
    // and the folders before it are asked of the system.
    if (!m_open.empty()) {
        // With "/src/lib" open, outer is 8: "/src/lib/a" lies in it, while "/src/library" has an
        // 'r' where the separator must be.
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
            // A reverse iterator's base is one past its element, so the next one's base is the
            // element itself.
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
        // Kept for the watch's whole life: a second top folder opened through it is not reported.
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
        // The name must be longer than the extension, so a path that is just ".sln" does not
        // count.
        if (lower.GetLength() > length && lower.Right(length) == extension) return true;
    }
    return false;
}
