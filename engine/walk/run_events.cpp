#include "run_events.h"

void RunEvents::FolderListed() const
{
    for (RunListener* listener : m_listeners) listener->OnFolderListed();
}

void RunEvents::UnlistableFolder(const UnlistedFolder& folder) const
{
    for (RunListener* listener : m_listeners) listener->OnUnlistableFolder(folder);
}

void RunEvents::UnusableName(const CString& path) const
{
    for (RunListener* listener : m_listeners) listener->OnUnusableName(path);
}

void RunEvents::ListingFailed(const CString& path, const CString& reason) const
{
    for (RunListener* listener : m_listeners) listener->OnListingFailed(path, reason);
}

void RunEvents::SolutionInUse(const CString& name) const
{
    for (RunListener* listener : m_listeners) listener->OnSolutionInUse(name);
}

void RunEvents::KeptAsRecent(const CString& path, bool folder) const
{
    for (RunListener* listener : m_listeners) listener->OnKeptAsRecent(path, folder);
}

void RunEvents::PackageFolderKept(const CString& path, PackageFolder kind) const
{
    for (RunListener* listener : m_listeners) listener->OnPackageFolderKept(path, kind);
}

CString UnlistableFolderMessage(const CString& shownPath)
{
    CString message;
    message.Format("Error! Probably the directory\n\n%s\n\n does not exist.", static_cast<const char*>(shownPath));
    return message;
}
