// The cleaning walk as the command line's profile has it: each folder is
// looked at before its entries are acted on (folder_survey.h), what it
// learns is handed down to the folders below, and a folder that the
// profile takes whole goes only once everything in it went.
#include "profile_walk.h"

#include <utility>

#include "build_output_folder.h"

using Step = FolderVisitor::Step;

namespace {
// A CMake build tree starts at a CMakeCache.txt that names another folder
// as its source. Sources fetched into it, and its own source tree when
// that lies inside it, hold a CMakeLists.txt: no output there, nor below.
// With the sources inside, only the folders CMake generates into (and
// what lies in their CMakeFiles) are output contexts; the rest is the
// user's.
void InheritCMake(FolderContext& child, const FolderContext& parent)
{
    const FolderFacts& facts = child.facts;
    const bool root = !facts.cmakeLists && facts.cmakeCache == CMakeCacheKind::OutOfSource;
    child.cmakeBuild = !facts.cmakeLists && (parent.cmakeBuild || root);
    child.cmakeSourceInside = root ? facts.cmakeSourceInside : parent.cmakeSourceInside;
    child.cmakeBinary = root || (child.cmakeBuild && (facts.cmakeFiles || facts.cmakeInstall));
    child.cmakeTree = root || (child.cmakeBuild && parent.cmakeTree &&
                               (!child.cmakeSourceInside || child.cmakeBinary || !parent.cmakeBinary ||
                                SameName(child.name, "CMakeFiles", true)));
}
}  // namespace

// `listing`, the folder just opened: the folder cleaned, or the subfolder
// its parent's visit asked to enter.
Step ProfileWalk::Opened(FolderListing& listing)
{
    m_context.events.FolderListed();
    FolderContext child = LookAt(listing);
    if (m_contexts.empty())
        EnterTopFolder(child, listing);
    else
        EnterSubfolder(child, listing);
    m_entering.name.clear();
    m_entering.sweep = ProfileRule::None;
    child.contents = m_context.disposal.ActionsSoFar();
    const bool kept = child.kept;
    m_contexts.push_back(std::move(child));
    return kept ? Step::Skip : Step::Enter;
}

// What `listing`, a folder just opened, shows of itself before any of it is acted on.
FolderContext ProfileWalk::LookAt(FolderListing& listing)
{
    FolderContext here;
    here.visit = ++m_visits;
    here.kept = m_context.LeavesUnentered(listing);
    if (!m_context.profile.Active() || here.kept) return here;
    here.facts = SurveyFolder(listing, m_context.namesIgnoreCase, m_context.separator);
    // A folder that cannot be looked at first is not entered, as one that
    // cannot be opened: it could hold the IDE's open database.
    if (!here.facts.listed) {
        here.kept = true;
        m_context.ReportUnlistable(m_entering.path, here.facts.failure);
    }
    return here;
}

// `listing`, the subfolder being entered, which `child` stands for: it
// inherits what its parent knows, and the rule its parent's visit chose.
void ProfileWalk::EnterSubfolder(FolderContext& child, FolderListing& listing) const
{
    child.name = m_entering.name;
    InheritContext(child, m_contexts.back(), m_entering.sweep);
    // Only the markers IntelliSense leaves make an ipch folder its cache.
    if (child.sweep == ProfileRule::PrecompiledCache && child.sweepDepth == 0) {
        std::unique_ptr<FolderListing> again = listing.ListAgain();
        if (!again || !HoldsIntelliSenseCache(*again, m_context.separator)) child.sweep = ProfileRule::None;
    }
    // What CMake made never holds a CMakeLists.txt: sources stay.
    if (child.sweep == ProfileRule::CMake && child.facts.cmakeLists) child.kept = true;
}

void ProfileWalk::EnterTopFolder(FolderContext& top, FolderListing& listing)
{
    top.solution = top.facts.solutions.empty() ? std::string() : top.facts.solutions.front();
    top.projectAbove = top.facts.projectFile;
    top.inUse = top.facts.inUse.empty() ? std::string() : top.facts.inUse.front();
    top.cmakeBuild = top.facts.cmakeCache == CMakeCacheKind::OutOfSource && !top.facts.cmakeLists;
    top.cmakeBinary = top.cmakeTree = top.cmakeBuild;
    top.cmakeSourceInside = top.cmakeBuild && top.facts.cmakeSourceInside;
    top.outputContext = top.cmakeTree || top.facts.tlogMarker;
    if (top.kept || !LooksForPackages()) return;
    // A package folder chosen itself is emptied when its kind is asked,
    // else left alone; the folder chosen never goes.
    std::unique_ptr<FolderListing> again = listing.ListAgain();
    NameTopFolder(again.get());
    PackageFolder kind = ModernProfile::PackageFolderNamed(TopName(0));
    if (kind == PackageFolder::None &&
        (SameName(TopName(1), "packages", true) || SameName(TopName(2), "packages", true))) {
        std::unique_ptr<FolderListing> list = listing.ListAgain();
        if (list && HoldsFileEndingIn(*list, ".nupkg", m_context.separator)) kind = PackageFolder::NuGet;
    }
    if (kind == PackageFolder::None) return;
    top.sweep = m_context.profile.PackageRule(kind);
    if (top.sweep == ProfileRule::None) top.kept = KeepsPackageFolder(m_entering.path, kind);
}

// The last names of the folder cleaned, as its entries spell its path
// (DIRECTORY may be "." or hold ".."): "." and ".." are resolved on the
// names alone.
void ProfileWalk::NameTopFolder(FolderListing* listing)
{
    std::string path = m_entering.path.str();
    if (listing && listing->FindNextEntry()) {
        path = listing->GetFilePath().str();
        path.erase(std::min(path.size(), path.rfind(m_context.separator)));
    }
    std::vector<std::string> names;
    std::string name;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != m_context.separator && path[i] != '/') {
            name += path[i];
            continue;
        }
        if (name == "..") {
            if (!names.empty()) names.pop_back();
        } else if (!name.empty() && name != ".") {
            names.push_back(name);
        }
        name.clear();
    }
    m_topNames.clear();
    for (std::size_t i = 0; i < 3 && i < names.size(); ++i) m_topNames.push_back(names[names.size() - 1 - i]);
}

std::string ProfileWalk::TopName(std::size_t up) const
{
    return up < m_topNames.size() ? m_topNames[up] : std::string();
}

void ProfileWalk::InheritContext(FolderContext& child, const FolderContext& parent, ProfileRule sweep) const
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
    InheritCMake(child, parent);
    child.outputContext = child.cmakeTree || facts.tlogMarker;
    child.trackingFolder = sweep == ProfileRule::Tracking;
    child.sweep = sweep;
    child.sweepDepth = parent.sweep != ProfileRule::None ? parent.sweepDepth + 1 : 0;
    child.platformFolder = m_context.profile.Modern() && child.sweep == ProfileRule::None &&
                           ModernProfile::IsPlatformFolderName(child.name) && parent.projectAbove;
}

// Where the files of the folder being walked lie, for the guard: an output
// context, and a *.tlog folder taken in one, hold only what a build made.
// Without the profile the walk meets build output only in build output
// folders, whose files are asked about as such (PurgeFile).
EntryPlace ProfileWalk::PlaceOfFiles() const
{
    if (m_contexts.empty()) return EntryPlace::Sources;
    const FolderContext& here = m_contexts.back();
    return here.outputContext || here.trackingFolder ? EntryPlace::BuildOutput : EntryPlace::Sources;
}

// Its listing is over; its parent hears of it next (Left).
void ProfileWalk::Ended()
{
    // Whether it goes is decided on what went from it, counted from the
    // reports: a disposal still at work reports the rest first.
    const FolderContext& here = m_contexts.back();
    if ((here.sweep != ProfileRule::None || here.platformFolder || here.cmakeBinary) && here.entries != here.gone)
        m_context.disposal.Settle();
    m_left = std::move(m_contexts.back());
    m_contexts.pop_back();
}

// A file's path is made only once something is to be done with it: most
// files are decided on their names alone.
Step ProfileWalk::Visit(FolderListing& folder)
{
    ++m_contexts.back().entries;
    if (m_contexts.size() == 1 && m_context.notes.TopPrefix() == 0) {
        const std::string text = folder.GetFilePath().str();
        m_context.notes.SetTopPrefix(text.rfind(m_context.separator) + 1);
    }
    const std::string& name = folder.EntryName();
    switch (folder.Kind()) {
    case EntryKind::File: VisitFile(folder, name); break;
    case EntryKind::Folder: return VisitFolder(folder, folder.GetFilePath(), name);
    case EntryKind::Unusable: m_context.ReportUnusableName(folder); break;
    case EntryKind::Dots:
    case EntryKind::Link:
    case EntryKind::Ignored: break;
    }
    return Step::Skip;
}

void ProfileWalk::VisitFile(FolderListing& folder, const std::string& name)
{
    const FolderContext& here = m_contexts.back();
    if (m_context.IsExcludedEntry(folder)) return;
    // In a folder asked for whole, the names no flag takes go too (a folder
    // holding the keep marker was never entered); so do the projects and
    // solutions CMake generated into its build tree.
    const ProfileRule rule = here.sweep == ProfileRule::None ? m_context.profile.FileRule(name, here.Spot())
                                                             : here.sweep;
    const bool asked = ModernProfile::TakesWhole(here.sweep) || (rule == ProfileRule::CMake && here.cmakeBinary);
    if (!asked && m_context.profile.KeepsFile(name, here.outputContext)) return;
    if (here.sweep != ProfileRule::None) {
        if (!ModernProfile::SweepsEveryFile(here.sweep) && !ModernProfile::IsTrackingFile(name)) return;
        if (!ModernProfile::IsSolutionCache(here.sweep) || !CacheHeldOpen(folder, name))
            CleanFileByRule(folder, folder.GetFilePath(), here.sweep);
        return;
    }
    if (rule == ProfileRule::None) {
        CleanCategoryFile(m_context, folder, name, PlaceOfFiles(), CurrentVisit());
        return;
    }
    if (ModernProfile::IsSolutionCache(rule) && (KeptInUse(here.inUse) || CacheHeldOpen(folder, name))) return;
    CleanFileByRule(folder, folder.GetFilePath(), rule);
}

// The current entry of `folder`, an IDE's cache file that a program holds
// open (on Windows): its solution counts as open, as with its marker.
bool ProfileWalk::CacheHeldOpen(FolderListing& folder, const std::string& name)
{
    if (!folder.IsEntryHeldOpen()) return false;
    const std::string& solution = m_contexts.back().solution;
    return KeptInUse(solution.empty() ? name : solution);
}

Step ProfileWalk::VisitFolder(FolderListing& folder, const CString& path, const std::string& name)
{
    if (m_context.IsGuardedFolder(folder) || m_context.IsExcluded(path) || m_context.profile.KeepsFolder(name))
        return Step::Skip;
    const FolderContext& here = m_contexts.back();
    if (here.sweep != ProfileRule::None) {
        // The folder of .vs that an IDE has open is kept with its folder.
        if (here.sweepDepth == 0 && here.sweep == ProfileRule::VsFolder && HasName(here.vsInUse, name, true) &&
            KeptInUse(name))
            return Step::Skip;
        return EnterAs(path, name, here.sweep);
    }
    if (LooksForPackages()) {
        bool unlisted = false;
        const PackageFolder kind = PackageFolderAt(folder, path, name, unlisted);
        if (unlisted) return Step::Skip;
        if (kind != PackageFolder::None) {
            const ProfileRule rule = m_context.profile.PackageRule(kind);
            if (rule != ProfileRule::None) return EnterAs(path, name, rule);
            if (KeepsPackageFolder(path, kind)) return Step::Skip;
        }
    }
    if (m_context.rules.IsBuildOutputFolder(path)) {
        CleanBuildOutputFolder(m_context, folder, CurrentVisit());
        return Step::Skip;
    }
    const ProfileRule rule = m_context.profile.FolderRule(name, here.Spot());
    if (ModernProfile::IsSolutionCache(rule) && KeptInUse(here.inUse)) return Step::Skip;
    return EnterAs(path, name, rule);
}

bool ProfileWalk::LooksForPackages() const
{
    return m_context.modes.keepPackageFolders || m_context.profile.Also(ProfileRule::NuGet) ||
           m_context.profile.Also(ProfileRule::Vcpkg);
}

// The current entry of `folder`, a subfolder: a package folder of which
// kind. A subfolder of a folder named packages, or of one in it, is
// listed first, before anything of it is acted on, for a *.nupkg; one
// that cannot be listed is not entered.
PackageFolder ProfileWalk::PackageFolderAt(FolderListing& folder, const CString& path, const std::string& name,
                                           bool& unlisted)
{
    const PackageFolder kind = ModernProfile::PackageFolderNamed(name);
    if (kind != PackageFolder::None) return kind;
    // packages\ID (packages.config), or packages\ID\VERSION (NuGet's
    // global folder, ~/.nuget/packages).
    const std::size_t depth = m_contexts.size();
    const std::string here = depth == 1 ? TopName(0) : m_contexts.back().name;
    const std::string above = depth <= 2 ? TopName(2 - depth) : m_contexts[depth - 2].name;
    if (!SameName(here, "packages", true) && !SameName(above, "packages", true)) return PackageFolder::None;
    std::unique_ptr<FolderListing> listing = m_context.OpenSubfolder(folder);
    if (!listing) {
        m_context.ReportUnlistable(path, folder.LastError());
        unlisted = true;
        return PackageFolder::None;
    }
    return HoldsFileEndingIn(*listing, ".nupkg", m_context.separator) ? PackageFolder::NuGet : PackageFolder::None;
}

// Whether the run leaves the package folder `path` alone: then it is named once.
bool ProfileWalk::KeepsPackageFolder(const CString& path, PackageFolder kind)
{
    if (!m_context.modes.keepPackageFolders) return false;
    m_context.disposal.Settle();
    m_context.events.PackageFolderKept(path, kind);
    return true;
}

Step ProfileWalk::EnterAs(const CString& path, const std::string& name, ProfileRule sweep)
{
    m_entering.path = path;
    m_entering.name = name;
    m_entering.sweep = sweep;
    m_contexts.back().enteredChild = m_visits + 1;
    return Step::Enter;
}

// The current entry of `parent`, a subfolder whose walk is over: it goes
// when the profile takes it whole, or it is a platform folder whose build
// output folders went, and nothing of it is left.
void ProfileWalk::Left(FolderListing& parent)
{
    FolderContext& here = m_contexts.back();
    const FolderContext& child = m_left;
    if (child.visit == 0 || child.visit != here.enteredChild) return;  // it could not be opened
    here.enteredChild = 0;
    if (m_context.Stopping() || child.kept || child.broken || child.entries != child.gone) return;
    if (child.sweep != ProfileRule::None)
        RemoveEmptiedByRule(parent, child.sweep, child.contents);
    else if (child.platformFolder && child.buildOutputWent)
        RemoveEmptiedByRule(parent, ProfileRule::PlatformFolder, child.contents);
    else if (child.cmakeBinary && m_context.profile.Also(ProfileRule::CMake))
        RemoveEmptiedByRule(parent, ProfileRule::CMake, child.contents);
}

// The current entry of `folder`, a file the profile takes by `rule`.
void ProfileWalk::CleanFileByRule(FolderListing& folder, CString path, ProfileRule rule)
{
    if (!folder.IsEntryInPlace() || m_context.IsOwnOutput(folder) ||
        m_context.rules.GuardKeepsFile(path, PlaceOfFiles()))
        return;
    EntryInfo entry;
    if (!m_context.OldEnough(folder, entry)) return;
    ActionReport report = m_context.ReportOf(CleaningAction::RemoveFile, std::move(path));
    report.rule = rule;
    report.bytes = entry.bytes;
    report.modified = entry.modified;
    report.folderVisit = CurrentVisit();
    if (m_context.lines.WriteLine(CleaningAction::RemoveFile, report.path))
        m_context.disposal.DisposeOfFile(folder, std::move(report));
}

// The current entry of `parent`, a folder all of whose entries went. In
// trash mode it follows them there, as one (empty) entry.
void ProfileWalk::RemoveEmptiedByRule(FolderListing& parent, ProfileRule rule, std::uint64_t contents)
{
    const CString path = parent.GetFilePath();
    ActionReport report = m_context.ReportOf(CleaningAction::RemoveFolder, path);
    report.rule = rule;
    report.folderVisit = CurrentVisit();
    if (!m_context.lines.WriteLine(CleaningAction::RemoveFolder, path)) return;
    if (TrashDisposal* trash = m_context.disposal.AsTrash()) {
        std::vector<ActionReport> none;
        trash->MoveFolderWhole(parent, CString(), none, report);
    } else {
        m_context.disposal.RemoveFolder(parent, report, contents);
    }
}

// Whether an IDE has `solution` open (empty: none is), said once per name.
bool ProfileWalk::KeptInUse(const std::string& solution)
{
    if (solution.empty()) return false;
    if (m_context.notes.FirstInUse(solution)) m_context.events.SolutionInUse(CString(solution));
    return true;
}

// What went from the folder it lay in, for the removal of that folder.
void ProfileWalk::Heard(const ActionReport& report)
{
    if (!report.ok || report.folderVisit == 0 || report.withFolder) return;
    for (auto it = m_contexts.rbegin(); it != m_contexts.rend(); ++it) {
        if (it->visit != report.folderVisit) continue;
        ++it->gone;
        if (report.buildOutputFolder) it->buildOutputWent = true;
        return;
    }
}

void ProfileWalk::Broken(FolderListing& listing, FolderListing* parent)
{
    if (!m_contexts.empty()) m_contexts.back().broken = true;
    CleaningVisit::Broken(listing, parent);
}
