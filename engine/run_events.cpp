#include "run_events.h"

void RunEvents::FolderListed() const
{
    for (RunListener* listener : m_listeners) listener->OnFolderListed();
}

void RunEvents::UnlistableFolder(const CString& path, const CString& message) const
{
    for (RunListener* listener : m_listeners) listener->OnUnlistableFolder(path, message);
}

void RunEvents::ListingFailed(const CString& path, const CString& reason) const
{
    for (RunListener* listener : m_listeners) listener->OnListingFailed(path, reason);
}

CString UnlistableFolderMessage(const CString& shownPath)
{
    CString message;
    message.Format("Error! Probably the directory\n\n%s\n\n does not exist.", static_cast<const char*>(shownPath));
    return message;
}
