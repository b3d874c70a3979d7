#include "win32_handle_facts.h"

#include <mbstring.h>
#include <string>
#include <vector>

// The path the system resolves an open handle to, however long, in the
// code page of the ANSI file calls; empty on failure. Under Wine it is
// the name the server's open_fd() got from realpath() when the handle was
// opened, so it shows a link that the open followed, and it fails beyond
// MAX_PATH characters. Asked in its wide form: the ANSI form asks it
// twice under Wine (once for the length).
CString FinalPathOf(HANDLE handle)
{
    const DWORD kFlags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    wchar_t first[MAX_PATH];
    std::vector<wchar_t> longer;
    const wchar_t* wide = first;
    DWORD length = GetFinalPathNameByHandleW(handle, first, MAX_PATH, kFlags);
    while (length >= MAX_PATH && length >= longer.size()) {
        longer.resize(length + 1);
        length = GetFinalPathNameByHandleW(handle, longer.data(), static_cast<DWORD>(longer.size()), kFlags);
        wide = longer.data();
    }
    if (length == 0) return CString();
    const UINT codePage = AreFileApisANSI() ? CP_ACP : CP_OEMCP;
    const int count = static_cast<int>(length);
    const int bytes = WideCharToMultiByte(codePage, 0, wide, count, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return CString();
    std::string narrow(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(codePage, 0, wide, count, &narrow[0], bytes, nullptr, nullptr);
    return CString(narrow.data(), narrow.size());
}

// Two known paths that name the same place; an unknown one matches nothing.
bool SamePath(const CString& a, const CString& b)
{
    return !a.IsEmpty() && !b.IsEmpty() &&
           _mbsicmp(reinterpret_cast<const unsigned char*>(static_cast<const char*>(a)),
                    reinterpret_cast<const unsigned char*>(static_cast<const char*>(b))) == 0;
}

bool IdentityOf(HANDLE handle, BY_HANDLE_FILE_INFORMATION& identity)
{
    return GetFileInformationByHandle(handle, &identity) != FALSE;
}

bool SameIdentity(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b)
{
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

// The system's own text for an error code, without its line end.
CString SystemMessage(DWORD error)
{
    char* text = nullptr;
    DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    CString message;
    if (length == 0 || text == nullptr) {
        message.Format("error %lu", static_cast<unsigned long>(error));
    } else {
        while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' '))
            --length;
        message = CString(text, length);
    }
    if (text != nullptr) LocalFree(text);
    return message;
}

// Opens `path` by its path, following a link in the last place (under
// Wine every open does), sharing everything.
HANDLE OpenByPath(const CString& path, DWORD access)
{
    return CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}
