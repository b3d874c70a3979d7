// The one stream of a run's events: each goes to every listener, in the
// order they were added.
#pragma once

#include <vector>

#include "run_listener.h"

class RunEvents {
public:
    void Add(RunListener* listener)
    {
        if (listener) m_listeners.push_back(listener);
    }
    void Action(const ActionReport& report) const;
    void FolderListed() const;
    void UnlistableFolder(const CString& path, const CString& message) const;
    void ListingFailed(const CString& path, const CString& reason) const;
    void SolutionInUse(const CString& name) const;
    bool StopRequested() const;

private:
    std::vector<RunListener*> m_listeners;
};

// The message that names a folder the walk could not list.
CString UnlistableFolderMessage(const CString& shownPath);
