#include "walk_notes.h"

#include "rules/folder_survey.h"

bool WalkNotes::FirstInUse(const std::string& name)
{
    if (HasName(m_inUse, name, true)) return false;
    m_inUse.push_back(name);
    return true;
}

bool WalkNotes::FirstOtherFileSystem(const std::string& path)
{
    if (HasName(m_otherFileSystems, path, false)) return false;
    m_otherFileSystems.push_back(path);
    return true;
}
