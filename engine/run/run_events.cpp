/*
 * Passes a run's events on to the listeners in the order m_listeners holds them, on the caller's
 * thread, so one handler returns before the next begins; with no listeners an event is simply
 * dropped.
 */
#include "run_events.h"

void RunEvents::FolderListed() const
{
    for (RunListener* listener : m_listeners) listener->OnFolderListed();
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a path and two texts, named at every call
void RunEvents::UnlistableFolder(const CString& path, const CString& message, const CString& reason) const
{
    // All three texts are CStrings, so a swapped pair would still compile: the order must stay
    // that of OnUnlistableFolder.
    for (RunListener* listener : m_listeners) listener->OnUnlistableFolder(path, message, reason);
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

CString UnlistableFolderMessage(const CString& shownPath)
{
    CString message;
    // The cast hands %s a plain char pointer, since a variadic call converts nothing to fit the
    // format.
    message.Format("Error! Probably the directory\n\n%s\n\n does not exist.", static_cast<const char*>(shownPath));
    return message;
}
