/*
 * Turns the exception being handled into a message box: AfxReportException rethrows it inside its
 * own try block to sort it by type.
 */
#include "error_box.h"

#include <exception>
#include <new>

#include "message_box.h"

CString AfxFileErrorText(const CFileException& error)
{
    CString text;
    text.Format("Cannot write the file \"%s\".\n\n%s", static_cast<const char*>(error.m_strFileName),
                static_cast<const char*>(error.m_strReason));
    return text;
}

void AfxReportException() noexcept
{
    try {
        try {
            // With no exception being handled, this would end the program through std::terminate.
            throw;
        } catch (const CFileException& error) {
            AfxMessageBox(AfxFileErrorText(error), MB_OK | MB_ICONERROR);
        } catch (const std::bad_alloc&) {
            // Has to come before std::exception, its base class, which would otherwise catch it.
            AfxMessageBox("Out of memory.", MB_OK | MB_ICONERROR);
        } catch (const std::exception& error) {
            AfxMessageBox(CString("An unexpected error occurred.\n\n") + error.what(), MB_OK | MB_ICONERROR);
        } catch (...) {
            AfxMessageBox("An unexpected error occurred.", MB_OK | MB_ICONERROR);
        }
    } catch (...) {
        // Nothing is left to tell the user with.
    }
}
