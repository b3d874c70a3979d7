#include "visit_context.h"

#include <utility>

#include "rules/path_pattern.h"

namespace {
const char kKeepMarker[] = ".tarnwick-keep";

// Whether the folder holds the file `name`: the listing answers when it
// knows the name is not there, the system otherwise.
bool HoldsFileNamed(FolderListing& listing, const char* name)
{
    return listing.ListsEntry(name) != Presence::Absent && listing.HoldsFile(name);
}

// A git repository's records that are not named .git: a bare repository
// (server.git), a mirror, a --separate-git-dir. Its branches release/1.0
// and debug/x are folders under refs/ and logs/, named like build output
// folders; git makes HEAD and config in every such folder.
bool IsGitRecords(FolderListing& listing)
{
    return HoldsFileNamed(listing, "HEAD") && HoldsFileNamed(listing, "config");
}
}  // namespace

ActionReport VisitContext::ReportOf(CleaningAction action, CString path) const
{
    ActionReport report;
    report.action = action;
    report.disposal = disposal.Kind();
    report.path = std::move(path);
    return report;
}

ActionReport VisitContext::OutputFolderReport(CString path, std::uint64_t folderVisit) const
{
    ActionReport report = ReportOf(CleaningAction::RemoveFolder, std::move(path));
    report.buildOutputFolder = true;
    report.folderVisit = folderVisit;
    return report;
}

std::unique_ptr<FolderListing> VisitContext::OpenSubfolder(FolderListing& parent) const
{
    std::unique_ptr<FolderListing> listing = parent.OpenSubfolder();
    if (!listing && disposal.Settle()) listing = parent.OpenSubfolder();
    return listing;
}

// The current entry of `folder`, a subfolder, is one that no run enters,
// classifies, purges or removes: a version-control system's records, and
// in trash mode a trash directory. Inside a build output folder it stays,
// and so does the build output folder, like any folder still holding
// something.
bool VisitContext::IsGuardedFolder(FolderListing& folder) const
{
    return rules.IsNeverEnteredByName(folder.EntryName()) || (rules.LeavesTrashAlone() && folder.IsTrashFolder());
}

bool VisitContext::IsExcluded(const CString& path) const
{
    if (modes.excludes.empty()) return false;
    std::string relative = path.str().substr(std::min(notes.TopPrefix(), static_cast<std::size_t>(path.GetLength())));
    if (separator != '/')
        for (char& c : relative)
            if (c == separator) c = '/';
    // Every pattern is tried, not only up to the first that matches: one
    // that never matched anything is named after the run.
    bool excluded = false;
    for (std::size_t i = 0; i < modes.excludes.size(); ++i) {
        if (!MatchesPathPattern(modes.excludes[i].str(), relative, namesIgnoreCase)) continue;
        notes.NoteExcludeMatched(i);
        excluded = true;
    }
    return excluded;
}

// The current entry of `folder`, inside a build output folder.
bool VisitContext::KeptInPurge(FolderListing& folder, bool isFolder) const
{
    if (!profile.Active()) return false;
    const std::string& name = folder.EntryName();
    if (IsExcludedEntry(folder)) return true;
    return isFolder ? profile.KeepsFolder(name) : profile.KeepsFile(name, true);
}

// The same for an entry whose path is made already.
bool VisitContext::KeptInPurge(const CString& path, bool isFolder) const
{
    if (!profile.Active()) return false;
    const std::string name = LastName(path, separator);
    if (IsExcluded(path)) return true;
    return isFolder ? profile.KeepsFolder(name) : profile.KeepsFile(name, true);
}

bool VisitContext::HoldsKeepMarker(FolderListing& listing) const
{
    return modes.keepMarkers && (HoldsFileNamed(listing, kKeepMarker) || IsGitRecords(listing));
}

// `listing`, a folder just opened, is one the run never enters: on another
// file system than the folder cleaned, or marked by its owner. Asked before
// any entry of it is read; the device first, so nothing of another file
// system is looked at.
bool VisitContext::KeepsUnentered(FolderListing& listing) const
{
    return (modes.oneFileSystem && listing.OnOtherFileSystem()) || HoldsKeepMarker(listing);
}

// As KeepsUnentered, for the walk that acts on the folder: a folder on
// another file system is named the first time it is met.
bool VisitContext::LeavesUnentered(FolderListing& listing) const
{
    if (!modes.oneFileSystem || !listing.OnOtherFileSystem()) return HoldsKeepMarker(listing);
    std::string path = listing.FolderPath().str();
    if (notes.FirstOtherFileSystem(path)) events.OtherFileSystem(CString(path));
    return true;
}

// The current entry of `folder`, a file the rules would take, is what the
// run itself writes to (its standard output or log file): it stays, with
// no line. The listing compares only when the run has such a file.
bool VisitContext::IsOwnOutput(FolderListing& folder) const
{
    return !modes.ownFiles.empty() && folder.IsEntryAnyOf(modes.ownFiles);
}

// Reads the current file's size and date when the run needs them; false
// when the age limit keeps the file. A date that cannot be read keeps it
// too: what cannot be shown to be old enough is left alone.
bool VisitContext::OldEnough(FolderListing& folder, EntryInfo& entry) const
{
    // A size alone is read by the deleting worker when it can be.
    if (!rules.LimitsAge() && (!rules.MeasuresSizes() || disposal.MeasuresFiles(folder))) return true;
    bool known = folder.ReadEntryInfo(entry);
    return !rules.LimitsAge() || (known && rules.OldEnough(entry));
}

// Listeners hear of a folder left unlisted after the reports of every
// action logged before it, as the lines come: the disposal settles first.
void VisitContext::ReportUnlistable(const CString& path, const CString& reason) const
{
    disposal.Settle();
    events.UnlistableFolder(UnlistedFolder{path, UnlistableFolderMessage(lines.Shown(path)), reason});
}

// The current entry of `parent`, a subfolder that could not be opened for
// listing where no message box is shown for it.
void VisitContext::NoteUnlisted(FolderListing& parent) const
{
    disposal.Settle();
    events.ListingFailed(parent.GetFilePath(), parent.LastError());
}

// The current entry of `folder`, whose name the platform cannot act on:
// named, after the reports of every action logged before it, like a
// folder left unlisted; nothing is done with it.
void VisitContext::ReportUnusableName(FolderListing& folder) const
{
    disposal.Settle();
    events.UnusableName(folder.GetFilePath());
}

// `listing`, of the folder `path`, ended on a read error before it had
// shown every entry: what it left out stays, and the command line hears why.
void VisitContext::NoteBroken(FolderListing& listing, const CString& path) const
{
    disposal.Settle();
    events.ListingFailed(path, listing.LastError());
}
