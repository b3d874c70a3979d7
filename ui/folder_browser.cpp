// The browse button of the main dialog: the shell's folder picker.
#include <windows.h>
#include <shlobj.h>

#include "tarnwick_dlg.h"

namespace {
// The shell's task allocator, released on every way out.
class ShellAllocator {
public:
    ShellAllocator() { m_bOk = ::SHGetMalloc(&m_pMalloc) == NOERROR && m_pMalloc != nullptr; }
    ~ShellAllocator()
    {
        if (m_bOk) m_pMalloc->Release();
    }
    ShellAllocator(const ShellAllocator&) = delete;
    ShellAllocator& operator=(const ShellAllocator&) = delete;

    bool IsOk() const { return m_bOk; }
    IMalloc* operator->() const { return m_pMalloc; }

private:
    IMalloc* m_pMalloc = nullptr;
    bool m_bOk = false;
};

// An identifier list the picker returned, freed on every way out.
class PickedFolder {
public:
    PickedFolder(ShellAllocator& allocator, LPITEMIDLIST list) : m_allocator(allocator), m_list(list) {}
    ~PickedFolder()
    {
        if (m_list != nullptr) m_allocator->Free(m_list);
    }
    PickedFolder(const PickedFolder&) = delete;
    PickedFolder& operator=(const PickedFolder&) = delete;

    LPITEMIDLIST Get() const { return m_list; }

private:
    ShellAllocator& m_allocator;
    LPITEMIDLIST m_list;
};
}  // namespace

void CTarnwickDlg::OnBrowse()
{
    ShellAllocator allocator;
    if (!allocator.IsOk()) return;

    // The fields are written back below: read first, so the check boxes
    // and a hand-typed directory keep what the user set.
    UpdateData(TRUE);

    char buffer[MAX_PATH];
    BROWSEINFOA info{};
    info.hwndOwner = GetSafeHwnd();
    // clang-format off
    info.pidlRoot = nullptr;        // the desktop
    info.pszDisplayName = buffer;   // the display name, not used
    info.lpszTitle = "Select Path For Output Files";
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS;  // 9
    info.lpfn = nullptr;            // no preselection
    info.lParam = 0;

    PickedFolder picked(allocator, ::SHBrowseForFolderA(&info));
    if (picked.Get() == nullptr) return;  // cancelled or closed
    if (!::SHGetPathFromIDListA(picked.Get(), buffer)) return;  // no file-system path
    // clang-format on
    m_strDirectory = buffer;
    // Writing the box does not run OnChangeDirectory: no notification
    // reaches a handler while the exchange runs.
    UpdateData(FALSE);
}
