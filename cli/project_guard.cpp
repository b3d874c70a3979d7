#include "project_guard.h"

ProjectGuard::ProjectGuard(const ProjectMap& map, const std::set<int>& chosen, EntryGuard* inner)
    : m_map(map), m_chosen(chosen), m_inner(inner), m_holdsKept(static_cast<std::size_t>(map.FolderCount()), false)
{
    for (int folder = 0; folder < map.FolderCount(); ++folder) {
        if (Chosen(folder)) continue;
        for (int at = folder; at != ProjectMap::kNoFolder && !m_holdsKept[static_cast<std::size_t>(at)];
             at = map.ParentOf(at))
            m_holdsKept[static_cast<std::size_t>(at)] = true;
    }
}

bool ProjectGuard::Chosen(int folder) const
{
    return folder != ProjectMap::kNoFolder && m_chosen.count(m_map.ProjectOf(folder)) > 0;
}

bool ProjectGuard::KeepsFile(const CString& path, EntryPlace place)
{
    if (!Chosen(m_map.FolderOfEntry(path.str(), false))) return true;
    return m_inner && m_inner->KeepsFile(path, place);
}

bool ProjectGuard::KeepsFolder(const CString& path)
{
    const std::string& folder = path.str();
    const int number = m_map.FolderOfEntry(folder, true);
    if (!Chosen(number)) return true;
    // The preview listed the folder: what it saw below it counts too (a
    // project not chosen inside a build output folder stays). A folder
    // made since holds only what was made since.
    if (m_map.FolderOf(folder) == number && m_holdsKept[static_cast<std::size_t>(number)]) return true;
    return m_inner && m_inner->KeepsFolder(path);
}
