// The contract's platform in memory: MemoryFileSystem, which the engine's
// fault tests use, keeps the same promises as the real file systems.
#include "file_system_contract.h"
#include "memory_file_system.h"

namespace {
// Builds the test tree inside a single MemoryFileSystem, the same object that files() hands to the
// tests, so both sides see one set of files. Tree calls take names relative to a fixed root, while
// the current-directory calls pass whole paths through unchanged.
class MemoryContractPlatform : public ContractPlatform {
public:
    // Makes the root up front, so root() already names a folder before a test adds anything below
    // it.
    MemoryContractPlatform() { m_files.MakeFolder(kRoot); }
    FileSystem& files() override { return m_files; }
    std::string root() const override { return kRoot; }
    void MakeFile(const std::string& relative) override { m_files.MakeFile(Below(relative)); }
    void MakeTextFile(const std::string& relative, const std::string& text) override
    {
        m_files.MakeTextFile(Below(relative), text);
    }
    void MakeFolder(const std::string& relative) override { m_files.MakeFolder(Below(relative)); }
    bool Exists(const std::string& relative) const override { return m_files.Exists(Below(relative)); }
    bool Rename(const std::string& from, const std::string& to) override
    {
        return m_files.Rename(Below(from), Below(to));
    }
    std::string CurrentDirectory() const override { return m_files.CurrentFolder(); }
    bool ChangeDirectory(const std::string& path) override { return m_files.SetCurrentFolder(path); }
    // Literal texts, so the expected message does not vary with the C library or its locale.
    std::string NoSuchFolder() const override { return "No such file or directory"; }
    std::string NotAFolder() const override { return "Not a directory"; }

private:
    static constexpr const char* kRoot = "/memory/tmp";
    // "a/b" becomes "/memory/tmp/a/b"; an empty name gives the root with a trailing slash.
    static std::string Below(const std::string& relative) { return std::string(kRoot) + "/" + relative; }
    MemoryFileSystem m_files;
};
}  // namespace

std::unique_ptr<ContractPlatform> MakeContractPlatform() { return std::make_unique<MemoryContractPlatform>(); }
