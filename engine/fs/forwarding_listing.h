// A listing that passes every call on to the listing it wraps: the base
// of a decorator, which overrides only what it watches or changes. What
// the wrapped listing opens (a subfolder, a second listing) comes back
// unwrapped unless the decorator overrides that call too.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform_services.h"

// Keeps one owned listing and no state of its own: the current entry, the last error and the
// broken flag all live in the wrapped listing, so a call made through Wrapped() and one made here
// see the same position. Calls for which FolderListing has a default are forwarded too, since a
// missing one would still compile and quietly give the default answer.
class ForwardingListing : public FolderListing {
public:
    // Takes ownership; the listing must not be null, as no call checks for it.
    explicit ForwardingListing(std::unique_ptr<FolderListing> listing) : m_listing(std::move(listing)) {}

    bool FindNextEntry() override { return m_listing->FindNextEntry(); }
    EntryKind Kind() const override { return m_listing->Kind(); }
    CString GetFilePath() const override { return m_listing->GetFilePath(); }
    const std::string& EntryName() const override { return m_listing->EntryName(); }
    std::unique_ptr<FolderListing> OpenSubfolder() override { return m_listing->OpenSubfolder(); }
    bool IsEntryInPlace() override { return m_listing->IsEntryInPlace(); }
    bool DeleteEntryFile() override { return m_listing->DeleteEntryFile(); }
    bool RemoveEntryFolder() override { return m_listing->RemoveEntryFolder(); }
    // The held entry acts later without coming back here, so a decorator's own DeleteEntryFile or
    // RemoveEntryFolder does not see what is done through it.
    std::unique_ptr<HeldEntry> HoldEntry() override { return m_listing->HoldEntry(); }
    bool ReadEntryInfo(EntryInfo& info) override { return m_listing->ReadEntryInfo(info); }
    // Left to the default false, this would make ParallelDeletion::MeasuresFiles false, and no
    // worker would read a length.
    bool HeldEntriesReadInfo() const override { return m_listing->HeldEntriesReadInfo(); }
    Presence ListsEntry(const CString& name) override { return m_listing->ListsEntry(name); }
    bool TrashEntry() override { return m_listing->TrashEntry(); }
    CString LastError() const override { return m_listing->LastError(); }
    bool ListingBroken() const override { return m_listing->ListingBroken(); }
    bool IsFileSystemRoot() const override { return m_listing->IsFileSystemRoot(); }
    bool OnOtherFileSystem() override { return m_listing->OnOtherFileSystem(); }
    CString FolderPath() const override { return m_listing->FolderPath(); }
    bool IsEntryAnyOf(const std::vector<FileIdentity>& files) override { return m_listing->IsEntryAnyOf(files); }
    bool IsTrashFolder() override { return m_listing->IsTrashFolder(); }
    std::unique_ptr<FolderListing> ListAgain() override { return m_listing->ListAgain(); }
    bool IsEntryHeldOpen() override { return m_listing->IsEntryHeldOpen(); }
    bool HoldsFile(const CString& name) override { return m_listing->HoldsFile(name); }
    bool ReadEntryText(std::string& text, std::size_t most) override { return m_listing->ReadEntryText(text, most); }

protected:
    // Const, yet it gives a listing that can be moved on or deleted from.
    FolderListing& Wrapped() const { return *m_listing; }

private:
    std::unique_ptr<FolderListing> m_listing;
};
