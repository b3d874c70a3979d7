/*
 * Calls ntdll directly to open an entry by name inside an open folder and to read that folder's
 * entries in batches. Both calls look up their functions once, in local statics, and fail with
 * ERROR_PROC_NOT_FOUND if one is missing. Native statuses become Win32 errors, and `error` is
 * written only on failure, so it means nothing after a success.
 */
#include "nt_calls_win32.h"

namespace {

using NtOpenFileCall = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK, ULONG, ULONG);
using NtQueryDirectoryFileCall = NTSTATUS(NTAPI*)(HANDLE, HANDLE, PVOID, PVOID, PIO_STATUS_BLOCK, PVOID, ULONG, ULONG,
                                                  BOOLEAN, PUNICODE_STRING, BOOLEAN);
using StatusToErrorCall = ULONG(NTAPI*)(NTSTATUS);

const ULONG kFileFullDirectoryInformation = 2;
const NTSTATUS kStatusNoMoreFiles = static_cast<NTSTATUS>(0x80000006);

template <typename Call>
Call NtdllExport(const char* name)
{
    return reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), name)));
}

}  // namespace

// The attributes point into this object's own string and copy of the name, so it must outlive the
// native call that uses them.
RelativeName::RelativeName(HANDLE folder, const std::wstring& name) : m_wide(name)
{
    m_string.Buffer = m_wide.empty() ? nullptr : &m_wide[0];
    // Lengths are in bytes without a NUL: "abc" gives 6. A USHORT ends at 65535, so a name must
    // stay below 32768 characters.
    m_string.Length = m_string.MaximumLength = static_cast<USHORT>(m_wide.size() * sizeof(wchar_t));
    InitializeObjectAttributes(&m_attributes, &m_string, OBJ_CASE_INSENSITIVE, folder, nullptr);
}

HANDLE NtCalls::OpenRelative(HANDLE folder, const std::wstring& name, ACCESS_MASK access, ULONG options, DWORD& error)
{
    static const NtOpenFileCall open = NtdllExport<NtOpenFileCall>("NtOpenFile");
    static const StatusToErrorCall toError = NtdllExport<StatusToErrorCall>("RtlNtStatusToDosError");
    if (open == nullptr || toError == nullptr) {
        error = ERROR_PROC_NOT_FOUND;
        return INVALID_HANDLE_VALUE;
    }
    // An empty name would open the folder itself, and a longer one than a
    // UNICODE_STRING holds cannot be a name.
    if (name.empty() || name.size() > 32000) {
        error = ERROR_INVALID_NAME;
        return INVALID_HANDLE_VALUE;
    }
    RelativeName relative(folder, name);
    IO_STATUS_BLOCK io{};
    HANDLE handle = nullptr;
    // FILE_SYNCHRONOUS_IO_NONALERT requires SYNCHRONIZE access; it also lets ReadDirectory pass no
    // event and find its result ready on return.
    NTSTATUS status = open(&handle, access | SYNCHRONIZE, relative.Attributes(), &io,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           options | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_FOR_BACKUP_INTENT);
    if (status < 0) {
        error = toError(status);
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}

NtCalls::Read NtCalls::ReadDirectory(HANDLE folder, void* buffer, ULONG size, bool restart, ULONG& bytes, DWORD& error)
{
    static const NtQueryDirectoryFileCall query = NtdllExport<NtQueryDirectoryFileCall>("NtQueryDirectoryFile");
    static const StatusToErrorCall toError = NtdllExport<StatusToErrorCall>("RtlNtStatusToDosError");
    bytes = 0;
    if (query == nullptr || toError == nullptr) {
        error = ERROR_PROC_NOT_FOUND;
        return Read::Failed;
    }
    IO_STATUS_BLOCK io{};
    NTSTATUS status = query(folder, nullptr, nullptr, nullptr, &io, buffer, size, kFileFullDirectoryInformation, FALSE,
                            nullptr, restart ? TRUE : FALSE);
    // The end of the listing is told right at the call, apart from a failure.
    if (status == kStatusNoMoreFiles) return Read::End;
    // kStatusNoMoreFiles is negative as an NTSTATUS too, so testing the sign first would report a
    // normal end as a failure.
    if (status < 0) {
        error = toError(status);
        return Read::Failed;
    }
    bytes = static_cast<ULONG>(io.Information);
    // A success that filled nothing counts as the end, so Entries always comes with at least some
    // bytes to parse.
    return bytes == 0 ? Read::End : Read::Entries;
}
