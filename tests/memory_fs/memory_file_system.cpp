/*
 * Keeps a tree of files and folders as shared nodes and serves it through the FileSystem,
 * FolderListing and HeldEntry interfaces. OpenFolder turns a path into a node and hands it to a
 * MemoryListing, which copies the child names and steps through them. Deletions from a listing and
 * from a held entry both end in MemoryFileSystem::Act, which looks the entry up again under the
 * lock. Listings and held entries keep a reference to the file system, so it must outlive them.
 */
#include "memory_file_system.h"

#include <algorithm>

// A node knows neither its name nor its parent: the name is stored beside it in the parent's
// children. Moving an entry therefore moves the same node, and erasing it drops just the parent's
// share, so a listing that still holds the node can go on using it. The default type is File; code
// that makes a folder has to set the type.
struct MemoryNode {
    enum class Type { File, Folder };
    Type type = Type::File;
    std::uint64_t bytes = 0;
    std::int64_t modified = 0;
    std::string text;  // a file's content, when a test gave one
    // In the order they were made, as a file system lists them.
    std::vector<std::pair<std::string, std::shared_ptr<MemoryNode>>> children;

    std::shared_ptr<MemoryNode> Child(const std::string& name) const
    {
        for (const auto& [childName, node] : children)
            if (childName == name) return node;
        return nullptr;
    }
    bool Erase(const std::string& name)
    {
        // Erasing the first match is enough, because MakeFile, MakeFolder and Rename refuse a name
        // that the folder already holds.
        auto it = std::find_if(children.begin(), children.end(), [&](const auto& c) { return c.first == name; });
        if (it == children.end()) return false;
        children.erase(it);
        return true;
    }
};

namespace {

// Splits on '/' and drops empty parts, so "/a//b/" gives "a" and "b", and "/" gives no parts,
// which the lookups take as the root. The names "." and ".." are not resolved; they come back as
// ordinary parts.
std::vector<std::string> Components(const std::string& path)
{
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at < path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        if (end > at) parts.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

// Lists a folder before its contents, passing the path so far down as the prefix: a folder a that
// holds b adds "a/" and then "a/b". The caller holds the lock.
void Collect(const MemoryNode& folder, const std::string& prefix, std::vector<std::string>& out)
{
    for (const auto& [name, node] : folder.children) {
        bool isFolder = node->type == MemoryNode::Type::Folder;
        out.push_back(prefix + name + (isFolder ? "/" : ""));
        if (isFolder) Collect(*node, prefix + name + "/", out);
    }
}

}  // namespace

// One folder's listing: the names as they were when it was opened; each
// action looks its entry up again in the folder as it is now.
class MemoryListing : public FolderListing {
public:
    MemoryListing(MemoryFileSystem& files, std::shared_ptr<MemoryNode> folder, std::string prefix)
        : m_files(files), m_folder(std::move(folder)), m_prefix(std::move(prefix))
    {
        // The dots come first and count as entries, so a listing broken after 3 entries yields one
        // real name before it fails.
        m_names = {{".", EntryKind::Dots}, {"..", EntryKind::Dots}};
        for (const auto& [name, node] : m_folder->children) m_names.emplace_back(name, KindOf(*node));
        // Strips the trailing '/' to get the form that BreakListing uses as its key: "/a/b/"
        // becomes "/a/b", while the root stays "/".
        std::string self = m_prefix.size() > 1 ? m_prefix.substr(0, m_prefix.size() - 1) : m_prefix;
        auto broken = m_files.m_breaks.find(self);
        if (broken != m_files.m_breaks.end()) {
            m_breakAfter = broken->second.entries;
            m_breakReason = broken->second.reason;
        }
    }

    bool FindNextEntry() override
    {
        // Tested before the end of the list, so a break placed right after the last name still
        // reports a broken listing and not a normal end. With one child there are three names, and
        // a break at 3 fails the fourth call. A larger number is not reached. m_next stays where
        // it is, so further calls fail again.
        if (m_next == m_breakAfter) {
            m_broken = true;
            m_lastError = m_breakReason;
            return false;
        }
        if (m_next >= static_cast<int>(m_names.size())) return false;
        m_current = m_next++;
        return true;
    }

    EntryKind Kind() const override { return m_names[m_current].second; }
    CString GetFilePath() const override { return CString(m_prefix + Name()); }
    const std::string& EntryName() const override { return Name(); }
    bool ListingBroken() const override { return m_broken; }
    // A tree in memory has no links, no file system's root, and none of
    // the run's own files.
    bool IsEntryInPlace() override { return true; }
    bool IsFileSystemRoot() const override { return false; }
    bool IsEntryAnyOf(const std::vector<FileIdentity>&) override { return false; }

    std::unique_ptr<FolderListing> OpenSubfolder() override
    {
        // Held until the new listing has copied the child names. The MemoryListing constructor
        // must not take this mutex itself, because std::mutex is not recursive.
        std::lock_guard<std::mutex> lock(m_files.m_mutex);
        std::shared_ptr<MemoryNode> node = m_folder->Child(Name());
        if (!node || node->type != MemoryNode::Type::Folder) {
            m_lastError = node ? "Not a directory" : "No such file or directory";
            return nullptr;
        }
        // Counted only once the entry is known to be a folder, so a failed lookup does not use up
        // a planned fault. The assignment also clears an older error when there is no fault.
        m_lastError = m_files.NextOpeningFault(m_prefix + Name());
        if (!m_lastError.empty()) return nullptr;
        return std::make_unique<MemoryListing>(m_files, node, m_prefix + Name() + "/");
    }

    bool DeleteEntryFile() override { return Fail(m_files.Act(m_folder, Name(), false, m_prefix + Name())); }
    bool RemoveEntryFolder() override { return Fail(m_files.Act(m_folder, Name(), true, m_prefix + Name())); }
    std::unique_ptr<HeldEntry> HoldEntry() override;

    bool ReadEntryInfo(EntryInfo& info) override
    {
        std::lock_guard<std::mutex> lock(m_files.m_mutex);
        std::shared_ptr<MemoryNode> node = m_folder->Child(Name());
        if (!node) return false;
        info.bytes = node->bytes;
        info.modified = node->modified;
        return true;
    }

    bool TrashEntry() override
    {
        // The hook runs although nothing will be moved, so a test can still change the tree at
        // this moment.
        Before();
        return Fail("no trash was chosen for this run");
    }

    CString LastError() const override { return CString(m_lastError); }

    std::unique_ptr<FolderListing> ListAgain() override
    {
        // Starts from the node and not from the path, so a folder that was renamed or removed
        // meanwhile can still be listed, under its old prefix. The names are copied afresh, and a
        // break set since then applies.
        return std::make_unique<MemoryListing>(m_files, m_folder, m_prefix);
    }

    bool HoldsFile(const CString& name) override
    {
        std::shared_ptr<MemoryNode> node = m_folder->Child(name.str());
        return node && node->type == MemoryNode::Type::File;
    }

    bool ReadEntryText(std::string& text, std::size_t most) override
    {
        std::shared_ptr<MemoryNode> node = m_folder->Child(Name());
        if (!node || node->type != MemoryNode::Type::File) return false;
        // A shorter text is returned whole. A file made by MakeFile has a size but no text, so it
        // reads as empty.
        text = node->text.substr(0, most);
        return true;
    }

private:
    friend class MemoryHeldEntry;
    static EntryKind KindOf(const MemoryNode& node)
    {
        return node.type == MemoryNode::Type::Folder ? EntryKind::Folder : EntryKind::File;
    }
    const std::string& Name() const { return m_names[m_current].first; }
    void Before()
    {
        if (m_files.beforeAction) m_files.beforeAction(m_prefix + Name());
    }
    // False with `reason`, or true when there is none.
    bool Fail(std::string reason)
    {
        // An empty reason means success and also wipes the message of an earlier failure.
        m_lastError = std::move(reason);
        return m_lastError.empty();
    }

    MemoryFileSystem& m_files;
    std::shared_ptr<MemoryNode> m_folder;  // kept while listed, even once removed
    std::string m_prefix;                  // the folder's absolute path and one '/'
    std::vector<std::pair<std::string, EntryKind>> m_names;
    int m_next = 0;
    int m_current = 0;
    // With -1 the test in FindNextEntry does not match, as m_next starts at 0 and grows.
    int m_breakAfter = -1;
    std::string m_breakReason;
    bool m_broken = false;
    std::string m_lastError;
};

// An entry held from a listing: the folder node it was listed in, kept
// even once that folder is removed, as a descriptor keeps a folder.
class MemoryHeldEntry : public HeldEntry {
public:
    // Name and path are copies, so the entry stays the same when the listing moves on or is
    // destroyed.
    MemoryHeldEntry(MemoryFileSystem& files, std::shared_ptr<MemoryNode> folder, std::string name, std::string path)
        : m_files(files), m_folder(std::move(folder)), m_name(std::move(name)), m_path(std::move(path))
    {
    }
    bool DeleteEntryFile() override { return Done(m_files.Act(m_folder, m_name, false, m_path)); }
    bool RemoveEntryFolder() override { return Done(m_files.Act(m_folder, m_name, true, m_path)); }
    CString LastError() const override { return CString(m_lastError); }
    // Serves as an identity: entries held from the same folder node give equal pointers, even if
    // the folder was renamed between them.
    const void* Folder() const override { return m_folder.get(); }
    // Gives up this entry's share of the folder node. No deletion or removal may follow, since Act
    // dereferences the folder.
    void LetGo() override { m_folder.reset(); }

private:
    bool Done(std::string reason)
    {
        m_lastError = std::move(reason);
        return m_lastError.empty();
    }

    MemoryFileSystem& m_files;
    std::shared_ptr<MemoryNode> m_folder;
    std::string m_name;
    std::string m_path;
    std::string m_lastError;
};

// Defined down here because it needs the complete MemoryHeldEntry, which comes after
// MemoryListing.
std::unique_ptr<HeldEntry> MemoryListing::HoldEntry()
{
    return std::make_unique<MemoryHeldEntry>(m_files, m_folder, Name(), m_prefix + Name());
}

std::string MemoryFileSystem::Act(const std::shared_ptr<MemoryNode>& folder, const std::string& name, bool isFolder,
                                  const std::string& path)
{
    // Called before locking, because the hook may call Remove, MakeFile and the like, which take
    // the same mutex. The lookup comes after it, so an entry the hook has just removed is reported
    // as missing.
    if (beforeAction) beforeAction(path);
    std::lock_guard<std::mutex> lock(m_mutex);
    std::shared_ptr<MemoryNode> node = folder->Child(name);
    if (!node) return "No such file or directory";
    if (isFolder) {
        if (node->type != MemoryNode::Type::Folder) return "Not a directory";
        if (!node->children.empty()) return "Directory not empty";
    } else {
        if (node->type == MemoryNode::Type::Folder) return "Is a directory";
        // Reached only for a file that exists, so missing entries and folders do not use up the
        // count set by FailDeletion.
        std::string fault = NextDeletionFault();
        if (!fault.empty()) return fault;
    }
    // Comes after all the checks, so a refused call leaves the tree as it was.
    folder->Erase(name);
    return "";
}

MemoryFileSystem::MemoryFileSystem() : m_root(std::make_shared<MemoryNode>())
{
    m_root->type = MemoryNode::Type::Folder;
}

MemoryFileSystem::~MemoryFileSystem() = default;

std::unique_ptr<FolderListing> MemoryFileSystem::OpenFolder(const CString& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An empty path is refused here, because Absolute would turn it into the current folder.
    std::shared_ptr<MemoryNode> folder = path.IsEmpty() ? nullptr : Find(path.str());
    if (!folder || folder->type != MemoryNode::Type::Folder) {
        m_openError = WhyNoFolder(path.str());
        return nullptr;
    }
    std::string prefix = Absolute(path.str());
    while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
    // Listings append names straight to the prefix, so it has to end in exactly one '/': "/a" and
    // "/a//" both give "/a/", and the root stays "/".
    if (prefix != "/") prefix += '/';
    return std::make_unique<MemoryListing>(*this, folder, prefix);
}

// Only joins: with "/w" as the current folder, "a/b" becomes "/w/a/b", and from "/" it becomes
// "/a/b" without a doubled slash. Repeated slashes and dots inside the path are left alone.
std::string MemoryFileSystem::Absolute(const std::string& path) const
{
    if (!path.empty() && path[0] == '/') return path;
    return (m_current == "/" ? std::string("/") : m_current + "/") + path;
}

// A file on the way, or at the end, is no folder; else something is missing.
CString MemoryFileSystem::WhyNoFolder(const std::string& path) const
{
    std::shared_ptr<MemoryNode> node = m_root;
    for (const std::string& part : Components(Absolute(path))) {
        // For "/f/x" with a file f, this answers before x is looked up, so the reason is not a
        // missing entry.
        if (node->type != MemoryNode::Type::Folder) return "Not a directory";
        node = node->Child(part);
        if (!node) return "No such file or directory";
    }
    return path.empty() ? "No such file or directory" : "Not a directory";
}

std::shared_ptr<MemoryNode> MemoryFileSystem::Find(const std::string& path) const
{
    std::shared_ptr<MemoryNode> node = m_root;
    for (const std::string& part : Components(Absolute(path))) {
        if (node->type != MemoryNode::Type::Folder) return nullptr;
        node = node->Child(part);
        if (!node) return nullptr;
    }
    return node;
}

// For "/a/b/c" this makes a and b where they are missing, returns b and sets name to "c"; the last
// part itself is not made. The caller holds the lock.
std::shared_ptr<MemoryNode> MemoryFileSystem::MakeParents(const std::string& path, std::string& name)
{
    std::vector<std::string> parts = Components(Absolute(path));
    name = parts.empty() ? "" : parts.back();
    std::shared_ptr<MemoryNode> node = m_root;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        std::shared_ptr<MemoryNode> next = node->Child(parts[i]);
        if (!next) {
            next = std::make_shared<MemoryNode>();
            next->type = MemoryNode::Type::Folder;
            node->children.emplace_back(parts[i], next);
        }
        node = next;
    }
    return node;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a size and a date, as EntryInfo holds them
void MemoryFileSystem::MakeFile(const std::string& path, std::uint64_t bytes, std::int64_t modified)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string name;
    std::shared_ptr<MemoryNode> parent = MakeParents(path, name);
    // An existing entry of that name, file or folder, is left unchanged.
    if (parent->Child(name)) return;
    auto file = std::make_shared<MemoryNode>();
    file->bytes = bytes;
    file->modified = modified;
    parent->children.emplace_back(name, file);
}

void MemoryFileSystem::MakeTextFile(const std::string& path, const std::string& text)
{
    // MakeFile leaves an existing file alone, so the text and size are set afterwards on whatever
    // file is found there. An older file thus gets new content but keeps its date.
    MakeFile(path, text.size());
    std::shared_ptr<MemoryNode> file = Find(path);
    if (file && file->type == MemoryNode::Type::File) {
        file->text = text;
        file->bytes = text.size();
    }
}

void MemoryFileSystem::MakeFolder(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string name;
    std::shared_ptr<MemoryNode> parent = MakeParents(path, name);
    if (parent->Child(name)) return;
    auto folder = std::make_shared<MemoryNode>();
    folder->type = MemoryNode::Type::Folder;
    parent->children.emplace_back(name, folder);
}

bool MemoryFileSystem::Exists(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return Find(path) != nullptr;
}

std::shared_ptr<MemoryNode> MemoryFileSystem::FindParent(const std::string& path, std::string& name) const
{
    std::vector<std::string> parts = Components(Absolute(path));
    // The root has no parent, so Remove and Rename both return false for it. Unlike MakeParents,
    // this makes no folders.
    if (parts.empty()) return nullptr;
    name = parts.back();
    parts.pop_back();
    std::string parentPath = "/";
    for (const std::string& part : parts) parentPath += part + "/";
    std::shared_ptr<MemoryNode> parent = Find(parentPath);
    return parent && parent->type == MemoryNode::Type::Folder ? parent : nullptr;
}

bool MemoryFileSystem::Remove(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string name;
    std::shared_ptr<MemoryNode> parent = FindParent(path, name);
    return parent && parent->Erase(name);
}

bool MemoryFileSystem::Rename(const std::string& from, const std::string& to)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string name, newName;
    std::shared_ptr<MemoryNode> parent = FindParent(from, name);
    std::shared_ptr<MemoryNode> newParent = FindParent(to, newName);
    std::shared_ptr<MemoryNode> node = parent ? parent->Child(name) : nullptr;
    // Everything is checked before the first change, so a failed move leaves both folders intact.
    // Renaming an entry to its own name fails too, as that name is taken.
    if (!node || !newParent || newParent->Child(newName)) return false;
    parent->Erase(name);
    newParent->children.emplace_back(newName, node);
    return true;
}

std::vector<std::string> MemoryFileSystem::Listing(const std::string& path) const
{
    std::vector<std::string> entries;
    std::lock_guard<std::mutex> lock(m_mutex);
    std::shared_ptr<MemoryNode> folder = Find(path);
    if (folder && folder->type == MemoryNode::Type::Folder) Collect(*folder, "", entries);
    // Makes the result independent of the order in which entries were made. A missing path or a
    // file gives an empty list.
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::string MemoryFileSystem::CurrentFolder() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_current;
}

bool MemoryFileSystem::SetCurrentFolder(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::shared_ptr<MemoryNode> folder = Find(path);
    if (!folder || folder->type != MemoryNode::Type::Folder) return false;
    // Kept without a trailing '/', because Absolute adds one when joining. A relative path is
    // resolved against the folder that was current until now.
    m_current = Absolute(path);
    while (m_current.size() > 1 && m_current.back() == '/') m_current.pop_back();
    return true;
}

void MemoryFileSystem::FailDeletion(int count, std::string reason)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A new call replaces a pending fault; a count of 0 or less switches it off.
    m_deletionsToFault = count;
    m_deletionFault = std::move(reason);
}

void MemoryFileSystem::BreakListing(const std::string& path, int entries, std::string reason)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Resolved now, so a later change of the current folder does not move the fault.
    std::string absolute = Absolute(path);
    while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
    m_breaks[absolute] = {entries, std::move(reason)};
}

void MemoryFileSystem::FailOpening(const std::string& path, int count, std::string reason)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Compared with a listing's prefix plus the entry name, so path is to be given without a
    // trailing '/'.
    m_openings[Absolute(path)] = {count, std::move(reason)};
}

std::string MemoryFileSystem::NextOpeningFault(const std::string& path)
{
    auto fault = m_openings.find(path);
    if (fault == m_openings.end() || fault->second.entries <= 0) return "";
    // With a count of 2, the first opening lowers it to 1 and succeeds, the second reaches 0 and
    // fails, and later ones succeed again because 0 is caught above.
    return --fault->second.entries == 0 ? fault->second.reason : "";
}

std::string MemoryFileSystem::NextDeletionFault()
{
    if (m_deletionsToFault <= 0) return "";
    // Fails exactly one deletion: a count of 3 lets two pass and fails the third. The caller holds
    // the lock.
    return --m_deletionsToFault == 0 ? m_deletionFault : "";
}
