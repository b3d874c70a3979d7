/*
 * Wraps a file system so that walking it also checks file names for project extensions. OpenFolder
 * wraps the listing it gets, and each wrapped listing wraps the subfolders opened from it. They
 * all share a reference to the one m_seen flag, so the ProjectFileWatch must outlive them.
 */
#include "project_file_watch.h"

namespace {

// Passes every call on to the listing it wraps, and looks at each file's name.
class WatchedListing : public FolderListing {
public:
    WatchedListing(std::unique_ptr<FolderListing> listing, bool& seen) : m_listing(std::move(listing)), m_seen(seen) {}

    bool FindNextEntry() override
    {
        if (!m_listing->FindNextEntry()) return false;
        // Once a match is found the flag stays set and later names are not examined.
        if (!m_seen && m_listing->Kind() == EntryKind::File)
            m_seen = ProjectFileWatch::IsProjectFile(m_listing->GetFilePath());
        return true;
    }
    EntryKind Kind() const override { return m_listing->Kind(); }
    CString GetFilePath() const override { return m_listing->GetFilePath(); }
    // Without this wrap, files below the top folder would go unnoticed.
    std::unique_ptr<FolderListing> OpenSubfolder() override { return Wrap(m_listing->OpenSubfolder(), m_seen); }
    bool IsEntryInPlace() override { return m_listing->IsEntryInPlace(); }
    bool DeleteEntryFile() override { return m_listing->DeleteEntryFile(); }
    bool RemoveEntryFolder() override { return m_listing->RemoveEntryFolder(); }
    bool ReadEntryInfo(EntryInfo& info) override { return m_listing->ReadEntryInfo(info); }
    bool TrashEntry() override { return m_listing->TrashEntry(); }
    CString LastError() const override { return m_listing->LastError(); }
    bool ListingBroken() const override { return m_listing->ListingBroken(); }
    bool IsFileSystemRoot() const override { return m_listing->IsFileSystemRoot(); }
    bool IsTrashFolder() override { return m_listing->IsTrashFolder(); }

    static std::unique_ptr<FolderListing> Wrap(std::unique_ptr<FolderListing> listing, bool& seen)
    {
        // Null stays null, so the caller still sees that the open failed.
        if (!listing) return nullptr;
        return std::make_unique<WatchedListing>(std::move(listing), seen);
    }

private:
    std::unique_ptr<FolderListing> m_listing;
    bool& m_seen;
};

}  // namespace

std::unique_ptr<FolderListing> ProjectFileWatch::OpenFolder(const CString& path)
{
    return WatchedListing::Wrap(m_files.OpenFolder(path), m_seen);
}

bool ProjectFileWatch::IsProjectFile(const CString& path)
{
    CString lower = path;
    lower.MakeLower();
    for (const char* extension : {".sln", ".slnx", ".vcxproj", ".vcproj", ".dsw", ".dsp"}) {
        const int length = static_cast<int>(std::char_traits<char>::length(extension));
        // "Game.SLNX" is lowered to "game.slnx", whose last four characters are "slnx", not
        // ".sln"; the last five match ".slnx". A path that is nothing but an extension does not
        // count.
        if (lower.GetLength() > length && lower.Right(length) == extension) return true;
    }
    return false;
}
