// A file system held in memory, separator '/', with the faults a real disk
// cannot be made to show on cue: the n-th deletion failing, an entry going
// between its listing and its deletion, a listing that fails part way.
// It keeps the promises of the real ones (a listing is a snapshot that
// stays usable while its entries go; actions look the entry up afresh).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform_services.h"

struct MemoryNode;

class MemoryFileSystem : public FileSystem {
public:
    MemoryFileSystem();
    ~MemoryFileSystem() override;
    MemoryFileSystem(const MemoryFileSystem&) = delete;
    MemoryFileSystem& operator=(const MemoryFileSystem&) = delete;

    std::unique_ptr<FolderListing> OpenFolder(const CString& path) override;
    char Separator() const override { return '/'; }

    // Shaping the tree; absolute paths, or relative to the current folder.
    // Missing parent folders are made.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a size and a date, as EntryInfo holds them
    void MakeFile(const std::string& path, std::uint64_t bytes = 1, std::int64_t modified = 0);
    // A file that holds `text`.
    void MakeTextFile(const std::string& path, const std::string& text);
    void MakeFolder(const std::string& path);
    bool Exists(const std::string& path) const;
    bool Remove(const std::string& path);  // an entry and all below it
    // Every entry below `path`, relative, folders with a trailing '/', sorted.
    std::vector<std::string> Listing(const std::string& path) const;

    // What relative paths are taken from; "/" at first.
    std::string CurrentFolder() const { return m_current; }
    bool SetCurrentFolder(const std::string& path);

    // Faults. The `count`-th deletion of a file from now on (1 for the
    // next) fails with `reason` and changes nothing.
    void FailDeletion(int count, std::string reason = "Input/output error");
    // Every listing of the folder `path` opened from now on ends with a
    // read error after `entries` entries ("." and ".." count).
    void BreakListing(const std::string& path, int entries, std::string reason = "Input/output error");
    // Called with the entry's full path just before each deletion, removal
    // or move is carried out: another process at work.
    std::function<void(const std::string& path)> beforeAction;

private:
    friend class MemoryListing;
    struct Break {
        int entries;
        std::string reason;
    };
    std::string Absolute(const std::string& path) const;
    std::shared_ptr<MemoryNode> Find(const std::string& path) const;
    std::shared_ptr<MemoryNode> MakeParents(const std::string& path, std::string& name);
    // The fault for the deletion being attempted now, or "".
    std::string NextDeletionFault();

    std::shared_ptr<MemoryNode> m_root;
    std::string m_current = "/";
    int m_deletionsToFault = 0;
    std::string m_deletionFault;
    std::map<std::string, Break> m_breaks;  // by absolute folder path
};
