// The cleaning walk as the command line's profile has it: each folder is
// looked at before its entries are acted on (folder_survey.h), what it
// learns is handed down to the folders below, and a folder that the
// profile takes whole goes only once everything in it went.
#include "run/cleaning_engine.h"
#include "rules/path_pattern.h"

using Step = FolderVisitor::Step;

namespace {
const char kKeepMarker[] = ".tarnwick-keep";
}  // namespace

// `listing`, the folder just opened: the folder cleaned, or the subfolder
// its parent's visit asked to enter.
Step CleaningEngine::EnterFolder(FolderListing& listing)
{
    FolderContext child;
    child.visit = ++m_visits;
    if (m_profile.Active()) {
        child.facts = SurveyFolder(listing, m_files.NamesIgnoreCase(), m_files.Separator());
        // A folder that cannot be looked at first is not entered, as one
        // that cannot be opened: it could hold the IDE's open database.
        if (!child.facts.listed) {
            child.kept = true;
            ReportUnlistable(m_enteringPath, child.facts.failure);
        }
    }
    child.kept = child.kept || HoldsKeepMarker(listing);
    if (m_contexts.empty()) {
        child.solution = child.facts.solutions.empty() ? std::string() : child.facts.solutions.front();
        child.projectAbove = child.facts.projectFile;
        child.inUse = child.facts.inUse.empty() ? std::string() : child.facts.inUse.front();
        child.cmakeTree = child.facts.cmakeCache == CMakeCacheKind::OutOfSource && !child.facts.cmakeLists;
        child.outputContext = child.cmakeTree || child.facts.tlogMarker;
        // A build tree chosen itself is emptied; the folder chosen never goes.
        if (child.cmakeTree && m_profile.Also(ProfileRule::CMake)) child.sweep = ProfileRule::CMake;
    } else {
        child.name = m_pendingName;
        InheritContext(child, m_contexts.back());
    }
    m_pendingName.clear();
    m_pendingSweep = ProfileRule::None;
    child.contents = m_disposal->ActionsSoFar();
    const bool kept = child.kept;
    m_contexts.push_back(std::move(child));
    return kept ? Step::Skip : Step::Enter;
}

void CleaningEngine::InheritContext(FolderContext& child, const FolderContext& parent) const
{
    const FolderFacts& facts = child.facts;
    child.projectAbove = parent.projectAbove || facts.projectFile;
    const bool vsFolder = parent.vsLevel < 0 && SameName(child.name, ".vs", true);
    child.vsLevel = parent.vsLevel >= 0 ? parent.vsLevel + 1 : (vsFolder ? 0 : -1);
    child.vsInUse = parent.vsInUse;
    if (vsFolder) {
        child.vsInUse = parent.facts.vsInUse;
        child.vsInUse.insert(child.vsInUse.end(), parent.facts.inUse.begin(), parent.facts.inUse.end());
    }
    child.vsSolution = child.vsLevel == 1 ? child.name : parent.vsSolution;
    if (child.vsLevel >= 1)
        child.inUse = HasName(child.vsInUse, child.vsSolution, true) ? child.vsSolution : std::string();
    else if (child.vsLevel == 0)  // .vs itself, shared by the solutions beside it
        child.inUse = child.vsInUse.empty() ? std::string() : child.vsInUse.front();
    else
        child.inUse = !parent.inUse.empty() ? parent.inUse : facts.inUse.empty() ? std::string() : facts.inUse.front();
    child.solution = child.vsLevel >= 1         ? child.vsSolution
                     : !facts.solutions.empty() ? facts.solutions.front()
                                                : parent.solution;
    // Sources fetched into a build tree hold a CMakeLists.txt: no output there.
    child.cmakeTree = !facts.cmakeLists && (parent.cmakeTree || facts.cmakeCache == CMakeCacheKind::OutOfSource);
    child.outputContext = child.cmakeTree || facts.tlogMarker;
    child.trackingFolder = m_pendingSweep == ProfileRule::Tracking;
    child.sweep = m_pendingSweep;
    child.sweepDepth = parent.sweep != ProfileRule::None ? parent.sweepDepth + 1 : 0;
    if (child.sweep == ProfileRule::None && m_profile.Also(ProfileRule::CMake) && !facts.cmakeLists &&
        facts.cmakeCache == CMakeCacheKind::OutOfSource)
        child.sweep = ProfileRule::CMake;
    child.platformFolder = m_profile.Modern() && child.sweep == ProfileRule::None &&
                           ModernProfile::IsPlatformFolderName(child.name) && parent.projectAbove;
}

// Its listing is over; its parent hears of it next (AfterSubfolder).
void CleaningEngine::LeaveFolder()
{
    // Whether it goes is decided on what went from it, counted from the
    // reports: a disposal still at work reports the rest first.
    const FolderContext& here = m_contexts.back();
    if ((here.sweep != ProfileRule::None || here.platformFolder) && here.entries != here.gone) m_disposal->Settle();
    m_leftContext = std::move(m_contexts.back());
    m_contexts.pop_back();
}

Step CleaningEngine::VisitByProfile(FolderListing& folder)
{
    ++m_contexts.back().entries;
    const CString path = folder.GetFilePath();
    if (m_contexts.size() == 1 && m_topPrefix == 0) {
        const std::string& text = path.str();
        m_topPrefix = text.rfind(m_files.Separator()) + 1;
    }
    const std::string name = LastName(path, m_files.Separator());
    switch (folder.Kind()) {
    case EntryKind::File: VisitFileByProfile(folder, path, name); break;
    case EntryKind::Folder: return VisitFolderByProfile(folder, path, name);
    case EntryKind::Dots:
    case EntryKind::Link:
    case EntryKind::Ignored: break;
    }
    return Step::Skip;
}

void CleaningEngine::VisitFileByProfile(FolderListing& folder, const CString& path, const std::string& name)
{
    const FolderContext& here = m_contexts.back();
    if (IsExcluded(path) || m_profile.KeepsFile(name, here.outputContext)) return;
    if (here.sweep != ProfileRule::None) {
        if (!ModernProfile::SweepsEveryFile(here.sweep) && !ModernProfile::IsTrackingFile(name)) return;
        if (!ModernProfile::IsSolutionCache(here.sweep) || !CacheHeldOpen(folder, name))
            CleanFileByRule(folder, path, here.sweep);
        return;
    }
    const ProfileRule rule = m_profile.FileRule(name, here.Spot());
    if (rule == ProfileRule::None) {
        CleanFile(folder, path);
        return;
    }
    if (ModernProfile::IsSolutionCache(rule) && (KeptInUse(here.inUse) || CacheHeldOpen(folder, name))) return;
    CleanFileByRule(folder, path, rule);
}

// The current entry of `folder`, an IDE's cache file that a program holds
// open (on Windows): its solution counts as open, as with its marker.
bool CleaningEngine::CacheHeldOpen(FolderListing& folder, const std::string& name)
{
    if (!folder.IsEntryHeldOpen()) return false;
    const std::string& solution = m_contexts.back().solution;
    return KeptInUse(solution.empty() ? name : solution);
}

Step CleaningEngine::VisitFolderByProfile(FolderListing& folder, const CString& path, const std::string& name)
{
    if (IsGuardedFolder(folder) || IsExcluded(path) || m_profile.KeepsFolder(name)) return Step::Skip;
    const FolderContext& here = m_contexts.back();
    if (here.sweep != ProfileRule::None) {
        // NuGet's packages\build is kept with its folder; so is the folder
        // of .vs that an IDE has open.
        if (here.sweepDepth == 0 && here.sweep == ProfileRule::NuGet && SameName(name, "build", true))
            return Step::Skip;
        if (here.sweepDepth == 0 && here.sweep == ProfileRule::VsFolder && HasName(here.vsInUse, name, true) &&
            KeptInUse(name))
            return Step::Skip;
        return EnterAs(path, name, here.sweep);
    }
    if (m_rules.IsBuildOutputFolder(path)) {
        CleanBuildOutputFolder(folder);
        return Step::Skip;
    }
    const ProfileRule rule = m_profile.FolderRule(name, here.Spot());
    if (ModernProfile::IsSolutionCache(rule) && KeptInUse(here.inUse)) return Step::Skip;
    return EnterAs(path, name, rule);
}

Step CleaningEngine::EnterAs(const CString& path, const std::string& name, ProfileRule sweep)
{
    m_enteringPath = path;
    m_pendingName = name;
    m_pendingSweep = sweep;
    m_contexts.back().enteredChild = m_visits + 1;
    return Step::Enter;
}

// The current entry of `parent`, a subfolder whose walk is over: it goes
// when the profile takes it whole, or it is a platform folder whose build
// output folders went, and nothing of it is left.
void CleaningEngine::AfterSubfolder(FolderListing& parent)
{
    FolderContext& here = m_contexts.back();
    const FolderContext& child = m_leftContext;
    if (child.visit == 0 || child.visit != here.enteredChild) return;  // it could not be opened
    here.enteredChild = 0;
    if (Stopping() || child.kept || child.broken || child.entries != child.gone) return;
    if (child.sweep != ProfileRule::None)
        RemoveEmptiedByRule(parent, child.sweep, child.contents);
    else if (child.platformFolder && child.buildOutputWent)
        RemoveEmptiedByRule(parent, ProfileRule::PlatformFolder, child.contents);
}

// The current entry of `folder`, a file the profile takes by `rule`.
void CleaningEngine::CleanFileByRule(FolderListing& folder, const CString& path, ProfileRule rule)
{
    if (!folder.IsEntryInPlace() || m_rules.GuardKeepsFile(path)) return;
    EntryInfo entry;
    if (!OldEnough(folder, entry)) return;
    ActionReport report = ReportOf(CleaningAction::RemoveFile, path);
    report.rule = rule;
    report.bytes = entry.bytes;
    report.modified = entry.modified;
    report.folderVisit = CurrentVisit();
    if (AddLogLine(LineFor(CleaningAction::RemoveFile, path))) m_disposal->DisposeOfFile(folder, report);
}

// The current entry of `parent`, a folder all of whose entries went. In
// trash mode it follows them there, as one (empty) entry.
void CleaningEngine::RemoveEmptiedByRule(FolderListing& parent, ProfileRule rule, std::uint64_t contents)
{
    const CString path = parent.GetFilePath();
    ActionReport report = ReportOf(CleaningAction::RemoveFolder, path);
    report.rule = rule;
    report.folderVisit = CurrentVisit();
    if (!AddLogLine(LineFor(CleaningAction::RemoveFolder, path))) return;
    if (m_disposal->Kind() == DisposalKind::Trash) {
        std::vector<ActionReport> none;
        m_disposal->MoveFolderWhole(parent, CString(), none, report);
    } else {
        m_disposal->RemoveFolder(parent, report, contents);
    }
}

// Whether an IDE has `solution` open (empty: none is), said once per name.
bool CleaningEngine::KeptInUse(const std::string& solution)
{
    if (solution.empty()) return false;
    if (!HasName(m_inUseNoted, solution, true)) {
        m_inUseNoted.push_back(solution);
        m_events.SolutionInUse(CString(solution));
    }
    return true;
}

bool CleaningEngine::IsExcluded(const CString& path) const
{
    if (m_modes.excludes.empty()) return false;
    std::string relative = path.str().substr(std::min(m_topPrefix, static_cast<std::size_t>(path.GetLength())));
    if (m_files.Separator() != '/')
        for (char& c : relative)
            if (c == m_files.Separator()) c = '/';
    // Every pattern is tried, not only up to the first that matches: one
    // that never matched anything is named after the run.
    bool excluded = false;
    for (std::size_t i = 0; i < m_modes.excludes.size(); ++i) {
        if (!MatchesPathPattern(m_modes.excludes[i].str(), relative, m_files.NamesIgnoreCase())) continue;
        m_excludesMatched[i] = true;
        excluded = true;
    }
    return excluded;
}

// The current entry of `folder`, inside a build output folder.
bool CleaningEngine::KeptInPurge(FolderListing& folder, bool isFolder) const
{
    if (!m_profile.Active()) return false;
    const CString path = folder.GetFilePath();
    const std::string name = LastName(path, m_files.Separator());
    if (IsExcluded(path)) return true;
    return isFolder ? m_profile.KeepsFolder(name) : m_profile.KeepsFile(name, true);
}

bool CleaningEngine::HoldsKeepMarker(FolderListing& listing) const
{
    return m_modes.keepMarkers && listing.HoldsFile(kKeepMarker);
}

// What went from the folder it lay in, for the removal of that folder.
void CleaningEngine::CountGone(const ActionReport& report)
{
    if (!report.ok || report.folderVisit == 0 || report.withFolder) return;
    for (auto it = m_contexts.rbegin(); it != m_contexts.rend(); ++it) {
        if (it->visit != report.folderVisit) continue;
        ++it->gone;
        if (report.buildOutputFolder) it->buildOutputWent = true;
        return;
    }
}
