#include "file.h"

CString CFileException::GetErrorMessage() const
{
    CString message;
    message.Format("%s: %s", static_cast<const char*>(m_strFileName),
                   static_cast<const char*>(m_strReason));
    return message;
}
