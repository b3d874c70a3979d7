#include "preopened_top_folder.h"

PreopenedTopFolder::PreopenedTopFolder(FileSystem& files, const CString& top) : m_files(files), m_path(top)
{
    // An empty DIRECTORY is refused by the run before it opens anything.
    if (!top.IsEmpty()) m_top = files.OpenFolder(top);
}

std::unique_ptr<FolderListing> PreopenedTopFolder::OpenFolder(const CString& path)
{
    // Byte for byte: the engine asks for the top folder as the user gave it.
    if (!m_handedOut && path.str() == m_path.str()) {
        m_handedOut = true;
        return std::move(m_top);
    }
    return m_files.OpenFolder(path);
}
