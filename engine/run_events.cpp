/*
 * Calls the listeners one after another in list order: news goes to the whole list, while the
 * question whether to stop ends at the first yes.
 */
#include "run_events.h"

void RunEvents::Action(const ActionReport& report) const
{
    for (RunListener* listener : m_listeners) listener->OnAction(report);
}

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

void RunEvents::SolutionInUse(const CString& name) const
{
    for (RunListener* listener : m_listeners) listener->OnSolutionInUse(name);
}

// With no listeners the answer is false; with two, a yes from the first leaves the second unasked.
bool RunEvents::StopRequested() const
{
    for (RunListener* listener : m_listeners)
        if (listener->StopRequested()) return true;
    return false;
}

// The path goes in as given, so any quoting must be done before the call.
CString UnlistableFolderMessage(const CString& shownPath)
{
    CString message;
    message.Format("Error! Probably the directory\n\n%s\n\n does not exist.", static_cast<const char*>(shownPath));
    return message;
}
