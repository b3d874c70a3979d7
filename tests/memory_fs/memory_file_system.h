// A file system held in memory, separator '/', with the faults a real disk
// cannot be made to show on cue: the n-th deletion failing, an entry going
// between its listing and its deletion, a listing that fails part way, a
// folder that lists once and not the next time.
// It keeps the promises of the real ones (a listing is a snapshot that
// stays usable while its entries go; actions look the entry up afresh).
// Entries held from its listings may be acted on from other threads: every
// call locks the tree, except `beforeAction`, which is called unlocked and
// on the thread of the action (it may shape the tree).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fs/platform_services.h"

struct MemoryNode;

class MemoryFileSystem : public FileSystem {
public:
    MemoryFileSystem();
    ~MemoryFileSystem() override;
    MemoryFileSystem(const MemoryFileSystem&) = delete;
    MemoryFileSystem& operator=(const MemoryFileSystem&) = delete;

    std::unique_ptr<FolderListing> OpenFolder(const CString& path) override;
    // As POSIX says it: "No such file or directory", "Not a directory".
    CString LastError() const override { return m_openError; }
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
    // Moves an entry, and all below it, to `to`, whose parent folder exists
    // and holds no entry of that name; listings and held entries of it keep
    // it, as open folders do.
    bool Rename(const std::string& from, const std::string& to);
    // Every entry below `path`, relative, folders with a trailing '/', sorted.
    std::vector<std::string> Listing(const std::string& path) const;

    // What relative paths are taken from; "/" at first.
    std::string CurrentFolder() const;
    bool SetCurrentFolder(const std::string& path);

    // Faults. The `count`-th deletion of a file from now on (1 for the
    // next) fails with `reason` and changes nothing.
    void FailDeletion(int count, std::string reason = "Input/output error");
    // Every listing of the folder `path` opened from now on ends with a
    // read error after `entries` entries ("." and ".." count).
    void BreakListing(const std::string& path, int entries, std::string reason = "Input/output error");
    // The `count`-th opening of the subfolder `path` from now on (1 for the
    // next) fails with `reason`: its mode changed between two listings.
    void FailOpening(const std::string& path, int count, std::string reason = "Permission denied");
    // Called with the entry's full path just before each deletion, removal
    // or move is carried out: another process at work.
    std::function<void(const std::string& path)> beforeAction;

private:
    friend class MemoryListing;
    friend class MemoryHeldEntry;
    struct Break {
        int entries;
        std::string reason;
    };
    std::string Absolute(const std::string& path) const;
    std::shared_ptr<MemoryNode> Find(const std::string& path) const;
    CString WhyNoFolder(const std::string& path) const;
    std::shared_ptr<MemoryNode> MakeParents(const std::string& path, std::string& name);
    // The folder that holds `path`, with the entry's `name`; null when there is none.
    std::shared_ptr<MemoryNode> FindParent(const std::string& path, std::string& name) const;
    // The fault for the deletion being attempted now, or "".
    std::string NextDeletionFault();
    // The fault for the opening of the subfolder `path` now, or "".
    std::string NextOpeningFault(const std::string& path);
    // Deletes the entry `name` of `folder`, a file, or removes it, an empty
    // folder, as a listing's calls do: "" when done, else the reason.
    // `path` is the entry's, for beforeAction. Takes the lock itself.
    std::string Act(const std::shared_ptr<MemoryNode>& folder, const std::string& name, bool isFolder,
                    const std::string& path);

    mutable std::mutex m_mutex;  // guards every node, the faults and the current folder

    std::shared_ptr<MemoryNode> m_root;
    std::string m_current = "/";
    CString m_openError;  // of the last OpenFolder that failed, on the walk's thread
    int m_deletionsToFault = 0;
    std::string m_deletionFault;
    std::map<std::string, Break> m_breaks;    // by absolute folder path
    std::map<std::string, Break> m_openings;  // by absolute folder path: `entries` counts the openings to the fault
};
