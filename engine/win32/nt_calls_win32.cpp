#include "nt_calls_win32.h"

#include "../../framework/code_page.h"

namespace {

using NtOpenFileCall = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK, ULONG, ULONG);
using StatusToErrorCall = ULONG(NTAPI*)(NTSTATUS);

template <typename Call>
Call NtdllExport(const char* name)
{
    return reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), name)));
}

}  // namespace

RelativeName::RelativeName(HANDLE folder, const CString& name)
{
    const UINT codePage = FileApiCodePage();
    const int length = name.GetLength();
    int wide = length == 0 ? 0 : MultiByteToWideChar(codePage, 0, name, length, nullptr, 0);
    m_wide.assign(static_cast<std::size_t>(wide > 0 ? wide : 0), L'\0');
    if (wide > 0) MultiByteToWideChar(codePage, 0, name, length, &m_wide[0], wide);
    m_string.Buffer = m_wide.empty() ? nullptr : &m_wide[0];
    m_string.Length = m_string.MaximumLength = static_cast<USHORT>(m_wide.size() * sizeof(wchar_t));
    InitializeObjectAttributes(&m_attributes, &m_string, OBJ_CASE_INSENSITIVE, folder, nullptr);
}

HANDLE NtCalls::OpenRelative(HANDLE folder, const CString& name, ACCESS_MASK access, ULONG options, DWORD& error)
{
    static const NtOpenFileCall open = NtdllExport<NtOpenFileCall>("NtOpenFile");
    static const StatusToErrorCall toError = NtdllExport<StatusToErrorCall>("RtlNtStatusToDosError");
    if (open == nullptr || toError == nullptr) {
        error = ERROR_PROC_NOT_FOUND;
        return INVALID_HANDLE_VALUE;
    }
    // An empty name would open the folder itself, and a longer one than a
    // UNICODE_STRING holds cannot be a name.
    if (name.IsEmpty() || name.GetLength() > 32000) {
        error = ERROR_INVALID_NAME;
        return INVALID_HANDLE_VALUE;
    }
    RelativeName relative(folder, name);
    IO_STATUS_BLOCK io{};
    HANDLE handle = nullptr;
    NTSTATUS status = open(&handle, access | SYNCHRONIZE, relative.Attributes(), &io,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           options | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_FOR_BACKUP_INTENT);
    if (status < 0) {
        error = toError(status);
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}
