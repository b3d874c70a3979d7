/*
 * Builds the exception's message and raises refusals as accessDenied with error 0, their reason
 * coming from the caller.
 */
#include "file.h"

CString CFileException::GetErrorMessage() const
{
    CString message;
    message.Format("%s: %s", static_cast<const char*>(m_strFileName), static_cast<const char*>(m_strReason));
    return message;
}

void CFileException::ThrowRefusal(const CString& fileName, const CString& reason)
{
    throw CFileException(accessDenied, 0, fileName, reason);
}
