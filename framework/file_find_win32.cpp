#include "file_find.h"

#include "full_path.h"

BOOL CFileFind::FindFile(const char* pattern)
{
    Close();
    m_hFind = FindFirstFileA(pattern, &m_next);
    if (m_hFind == INVALID_HANDLE_VALUE) return FALSE;
    m_haveNext = true;
    CString full = FullPathName(pattern);
    // Without the folder's absolute path the entries' full paths would be
    // bare names, which act on the current directory instead.
    if (full.IsEmpty()) {
        Close();
        return FALSE;
    }
    int cut = full.GetLength();
    while (cut > 0 && full[cut - 1] != '\\') --cut;
    m_strRoot = full.Left(cut);
    return TRUE;
}

BOOL CFileFind::FindNextFileA()
{
    if (!m_haveNext) return FALSE;
    m_current = m_next;
    // End of the listing is not an error: ERROR_NO_MORE_FILES simply ends it.
    m_haveNext = ::FindNextFileA(m_hFind, &m_next) != FALSE;
    return m_haveNext ? TRUE : FALSE;
}

void CFileFind::Close()
{
    if (m_hFind != INVALID_HANDLE_VALUE) FindClose(m_hFind);
    m_hFind = INVALID_HANDLE_VALUE;
    m_haveNext = false;
}

BOOL CFileFind::IsDots() const
{
    const char* name = m_current.cFileName;
    return IsDirectory() && name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}
