#include "preopened_top_folder.h"

PreopenedTopFolder::PreopenedTopFolder(FileSystem& files, const CString& top) : m_files(files), m_path(top)
{
    // An empty DIRECTORY is refused before a run is made.
    if (!top.IsEmpty()) m_top = files.OpenFolder(top);
    if (!m_top) m_topError = files.LastError();
}

std::unique_ptr<FolderListing> PreopenedTopFolder::OpenFolder(const CString& path)
{
    // Byte for byte: the engine asks for the top folder as the user gave it.
    if (!m_handedOut && path.str() == m_path.str()) {
        m_handedOut = true;
        m_lastError = m_topError;
        return std::move(m_top);
    }
    std::unique_ptr<FolderListing> listing = m_files.OpenFolder(path);
    if (!listing) m_lastError = m_files.LastError();
    return listing;
}
