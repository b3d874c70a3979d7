#include "file_system_win32.h"

#include "listing_win32.h"
#include "wine_host_win32.h"

Win32FileSystem::Win32FileSystem(Removal removal, PathBytes bytes)
    : m_host(removal == Removal::AsThePlatformAllows ? WineHost::Linux() : nullptr), m_bytes(bytes)
{
}

std::unique_ptr<FolderListing> Win32FileSystem::OpenFolder(const CString& path)
{
    return Win32Listing::OpenTop(path, m_host, m_bytes, &m_lastError);
}
