// The one stream of a run's events: each goes to every listener, in the
// order they were added.
#pragma once

#include <vector>

#include "request/run_listener.h"

class RunEvents {
public:
    // A listener that never asks the run to stop (the dialog's host) is
    // not asked either: the walk asks at every entry.
    void Add(RunListener* listener, bool asksToStop = true)
    {
        if (!listener) return;
        m_listeners.push_back(listener);
        if (asksToStop) m_askedToStop.push_back(listener);
    }
    void Action(const ActionReport& report) const
    {
        for (RunListener* listener : m_listeners) listener->OnAction(report);
    }
    void FolderListed() const;
    void UnlistableFolder(const UnlistedFolder& folder) const;
    void ListingFailed(const CString& path, const CString& reason) const;
    void SolutionInUse(const CString& name) const;
    void UnusableName(const CString& path) const;
    void KeptAsRecent(const CString& path, bool folder) const;
    void PackageFolderKept(const CString& path, PackageFolder kind) const;
    void OtherFileSystem(const CString& path) const
    {
        for (RunListener* listener : m_listeners) listener->OnOtherFileSystem(path);
    }
    // Asked before every entry and every deletion.
    bool StopRequested() const
    {
        for (RunListener* listener : m_askedToStop)
            if (listener->StopRequested()) return true;
        return false;
    }

private:
    std::vector<RunListener*> m_listeners;
    std::vector<RunListener*> m_askedToStop;
};

// The message that names a folder the walk could not list.
CString UnlistableFolderMessage(const CString& shownPath);
