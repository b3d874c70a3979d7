// The contract's platform on POSIX: PosixFileSystem on a TempTree.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "file_system_contract.h"
#include "posix/file_system_posix.h"
#include "temp_tree.h"

namespace {
// Builds the test tree on disk through a TempTree and pairs it with a PosixFileSystem that reaches
// the same files by their real paths. Relative names are resolved by the tree, while the
// current-directory calls act on the working directory of the whole process.
class PosixContractPlatform : public ContractPlatform {
public:
    FileSystem& files() override { return m_files; }
    std::string root() const override { return m_tree.root(); }
    void MakeFile(const std::string& relative) override { m_tree.file(relative); }
    void MakeTextFile(const std::string& relative, const std::string& text) override { m_tree.file(relative, text); }
    void MakeFolder(const std::string& relative) override { m_tree.folder(relative); }
    bool Exists(const std::string& relative) const override { return m_tree.exists(relative); }

    bool Rename(const std::string& from, const std::string& to) override
    {
        // rename replaces an existing target file, so true does not mean that the target name was
        // free.
        return std::rename(m_tree.path(from).c_str(), m_tree.path(to).c_str()) == 0;
    }

    std::string CurrentDirectory() const override
    {
        // Given a null buffer, getcwd allocates the result itself, so it has to be copied before
        // the free. On failure it returns null and the path comes back empty.
        char* current = ::getcwd(nullptr, 0);
        std::string path = current ? current : "";
        std::free(current);
        return path;
    }

    bool ChangeDirectory(const std::string& path) override { return ::chdir(path.c_str()) == 0; }
    std::string NoSuchFolder() const override { return std::strerror(ENOENT); }
    std::string NotAFolder() const override { return std::strerror(ENOTDIR); }

private:
    TempTree m_tree;
    PosixFileSystem m_files;
};
}  // namespace

std::unique_ptr<ContractPlatform> MakeContractPlatform() { return std::make_unique<PosixContractPlatform>(); }
