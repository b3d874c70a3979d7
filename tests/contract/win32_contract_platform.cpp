// The contract's platform on Windows: Win32FileSystem on a TempTree.
#include <windows.h>

#include <vector>

#include "file_system_contract.h"
#include "system_message.h"
#include "win32/file_system_win32.h"
#include "temp_tree.h"

namespace {
class Win32ContractPlatform : public ContractPlatform {
public:
    FileSystem& files() override { return m_files; }
    std::string root() const override { return m_tree.root(); }
    void MakeFile(const std::string& relative) override { m_tree.file(relative); }
    void MakeTextFile(const std::string& relative, const std::string& text) override { m_tree.file(relative, text); }
    void MakeFolder(const std::string& relative) override { m_tree.folder(relative); }
    bool Exists(const std::string& relative) const override { return m_tree.exists(relative); }

    bool Rename(const std::string& from, const std::string& to) override
    {
        // MoveFileA fails when the target name already exists, unlike POSIX rename, which replaces
        // a file.
        return MoveFileA(m_tree.path(from).c_str(), m_tree.path(to).c_str()) != FALSE;
    }

    std::string CurrentDirectory() const override
    {
        // Asked with size 0, the call returns the needed size including the terminator; the extra
        // byte keeps the buffer non-empty even if it returns 0.
        std::vector<char> buffer(GetCurrentDirectoryA(0, nullptr) + 1);
        DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
        // For C:\tmp the buffer has 8 bytes and length is 6. A length of 8 or more is a required
        // size, not a copied one, so the result is then empty.
        return std::string(buffer.data(), length < buffer.size() ? length : 0);
    }

    bool ChangeDirectory(const std::string& path) override { return SetCurrentDirectoryA(path.c_str()) != FALSE; }
    std::string NoSuchFolder() const override { return SystemMessage(ERROR_FILE_NOT_FOUND).str(); }
    std::string NotAFolder() const override { return SystemMessage(ERROR_DIRECTORY).str(); }

private:
    TempTree m_tree;
    Win32FileSystem m_files;
};
}  // namespace

std::unique_ptr<ContractPlatform> MakeContractPlatform() { return std::make_unique<Win32ContractPlatform>(); }
