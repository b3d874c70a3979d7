#include "folder_survey.h"

#include <cstring>

#include "../../framework/byte_search.h"

namespace {

// Far more than any CMakeCache.txt holds before its source folder's line.
const std::size_t kCMakeCacheMost = 8u << 20;
// How deep below .vs\NAME an IDE's open database is looked for.
const int kOpenMarkerDepth = 4;

bool IsOpenMarker(const std::string& name)
{
    return EndsWith(name, ".opendb", true) || EndsWith(name, ".opensdf", true);
}

// The solution an open marker beside it names: NAME.VC.opendb,
// NAME.VC.VC.opendb, NAME.opensdf.
std::string MarkedSolution(const std::string& name)
{
    for (const char* tail : {".VC.VC.opendb", ".VC.opendb", ".opensdf", ".opendb"})
        if (EndsWith(name, tail, true)) return Stem(name, std::strlen(tail));
    return name;
}

// Whether a *.tlog folder holds a *.lastbuildstate: MSBuild's own mark.
bool HoldsLastBuildState(FolderListing& tlog, char separator)
{
    while (tlog.FindNextEntry())
        if (tlog.Kind() == EntryKind::File &&
            EndsWith(LastName(tlog.GetFilePath(), separator), ".lastbuildstate", true))
            return true;
    return false;
}

// Whether an IDE's open database lies in `folder` or below it.
bool HoldsOpenMarker(FolderListing& folder, int depth, char separator)
{
    while (folder.FindNextEntry()) {
        if (folder.Kind() == EntryKind::File && IsOpenMarker(LastName(folder.GetFilePath(), separator))) return true;
        if (folder.Kind() == EntryKind::Folder && depth > 0) {
            std::unique_ptr<FolderListing> inner = folder.OpenSubfolder();
            if (!inner || HoldsOpenMarker(*inner, depth - 1, separator)) return true;
        }
    }
    return false;
}

// The folders of .vs (one per solution) that hold an open database.
void SurveyVsFolder(FolderListing& vs, FolderFacts& facts, char separator)
{
    while (vs.FindNextEntry()) {
        if (vs.Kind() != EntryKind::Folder) continue;
        std::unique_ptr<FolderListing> solution = vs.OpenSubfolder();
        if (!solution || HoldsOpenMarker(*solution, kOpenMarkerDepth, separator))
            facts.vsInUse.push_back(LastName(vs.GetFilePath(), separator));
    }
}

// "/src/app/" and "C:\src\app" alike: '/' between names, no '/' at the end.
std::string FolderKey(std::string path, bool ignoreCase)
{
    for (char& c : path) {
        if (c == '\\') c = '/';
        if (ignoreCase && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The value of the cache entry `key` (its line KEY:TYPE=VALUE), or empty.
std::string CacheValue(const std::string& text, const char* key)
{
    const std::string line = std::string("\n") + key + ":";
    std::size_t at = ("\n" + text).find(line);
    if (at == std::string::npos) return std::string();
    std::size_t equals = text.find('=', at);
    if (equals == std::string::npos) return std::string();
    std::size_t end = text.find_first_of("\r\n", equals);
    return text.substr(equals + 1, end == std::string::npos ? std::string::npos : end - equals - 1);
}

bool IsAbsoluteKey(const std::string& key)
{
    return (!key.empty() && key[0] == '/') || (key.size() >= 3 && key[1] == ':' && key[2] == '/');
}

// A CMakeCache.txt names its source folder on one line,
// CMAKE_HOME_DIRECTORY:INTERNAL=PATH. A cache that cannot be read, or
// names none, tells nothing. A source folder that lies below this one, or
// a place that cannot be compared, counts as inside: then only what CMake
// itself makes goes from the build tree.
void ReadCMakeCache(FolderListing& listing, bool ignoreCase, FolderFacts& facts)
{
    std::string text;
    if (!listing.ReadEntryText(text, kCMakeCacheMost)) return;
    const std::string home = CacheValue(text, "CMAKE_HOME_DIRECTORY");
    if (home.empty()) return;
    std::string self = listing.GetFilePath().str();
    self = self.substr(0, self.size() - std::strlen("CMakeCache.txt"));
    const std::string homeKey = FolderKey(home, ignoreCase), selfKey = FolderKey(self, ignoreCase);
    if (homeKey == selfKey) {
        facts.cmakeCache = CMakeCacheKind::InSource;
        return;
    }
    facts.cmakeCache = CMakeCacheKind::OutOfSource;
    facts.cmakeProject = CacheValue(text, "CMAKE_PROJECT_NAME");
    const std::string below = selfKey == "/" ? selfKey : selfKey + "/";
    facts.cmakeSourceInside = !IsAbsoluteKey(homeKey) || !IsAbsoluteKey(selfKey) ||
                              homeKey.compare(0, below.size(), below) == 0;
}

// The targets a Makefile or Ninja build tree builds: CMakeFiles/NAME.dir.
void NoteCMakeTargets(FolderListing& cmakeFiles, FolderFacts& facts, char separator)
{
    while (cmakeFiles.FindNextEntry()) {
        if (cmakeFiles.Kind() != EntryKind::Folder) continue;
        const std::string name = LastName(cmakeFiles.GetFilePath(), separator);
        if (EndsWith(name, ".dir", false) && name.size() > 4) facts.cmakeTargets.push_back(Stem(name, 4));
    }
}

void NoteFile(FolderListing& listing, const std::string& name, bool ignoreCase, FolderFacts& facts,
              std::vector<std::string>& markers)
{
    if (EndsWith(name, ".sln", true)) facts.solutions.push_back(Stem(name, 4));
    if (EndsWith(name, ".sln", true) || EndsWith(name, ".slnx", true) || EndsWith(name, ".vcxproj", true))
        facts.projectFile = true;
    if (IsOpenMarker(name)) markers.push_back(MarkedSolution(name));
    if (EndsWith(name, ".vcxproj", true)) facts.projects.push_back(Stem(name, 8));
    if (SameName(name, "CMakeLists.txt", true)) facts.cmakeLists = true;
    if (SameName(name, "CMakeCache.txt", ignoreCase)) ReadCMakeCache(listing, ignoreCase, facts);
    if (SameName(name, "cmake_install.cmake", ignoreCase)) facts.cmakeInstall = true;
    if (name.size() >= std::strlen("UpgradeLog.htm") && SameName(name.substr(0, 10), "UpgradeLog", true) &&
        EndsWith(name, ".htm", true))
        facts.upgradeLog = true;
}

void NoteFolder(FolderListing& listing, const std::string& name, FolderFacts& facts, char separator)
{
    if (EndsWith(name, ".dir", true)) facts.dirFolders.push_back(Stem(name, 4));
    if (EndsWith(name, ".tlog", true)) {
        facts.tlogNames.push_back(Stem(name, 5));
        std::unique_ptr<FolderListing> tlog = listing.OpenSubfolder();
        if (tlog && HoldsLastBuildState(*tlog, separator)) facts.tlogMarker = true;
    } else if (SameName(name, "CMakeFiles", false)) {
        facts.cmakeFiles = true;
        std::unique_ptr<FolderListing> cmakeFiles = listing.OpenSubfolder();
        if (cmakeFiles) NoteCMakeTargets(*cmakeFiles, facts, separator);
    } else if (SameName(name, ".vs", true)) {
        std::unique_ptr<FolderListing> vs = listing.OpenSubfolder();
        if (vs)
            SurveyVsFolder(*vs, facts, separator);
        else
            facts.vsUnlisted = true;
    }
}

// A solution is in use when a marker beside it or its folder of .vs says
// so. A marker that names none of the solutions here keeps them all, and
// by its own name whatever lies below.
void DecideInUse(FolderFacts& facts, const std::vector<std::string>& markers, bool ignoreCase)
{
    for (const std::string& solution : facts.solutions)
        if (facts.vsUnlisted || HasName(markers, solution, ignoreCase) || HasName(facts.vsInUse, solution, ignoreCase))
            facts.inUse.push_back(solution);
    for (const std::string& marker : markers) {
        if (HasName(facts.solutions, marker, ignoreCase)) continue;
        facts.inUse.insert(facts.inUse.end(), facts.solutions.begin(), facts.solutions.end());
        facts.inUse.push_back(marker);
    }
}

}  // namespace

FolderFacts SurveyFolder(FolderListing& listing, bool ignoreCase, char separator)
{
    FolderFacts facts;
    std::unique_ptr<FolderListing> again = listing.ListAgain();
    if (!again) {
        facts.failure = listing.LastError();
        return facts;
    }
    facts.listed = true;
    std::vector<std::string> markers;
    while (again->FindNextEntry()) {
        const EntryKind kind = again->Kind();
        if (kind != EntryKind::File && kind != EntryKind::Folder) continue;
        const std::string name = LastName(again->GetFilePath(), separator);
        if (kind == EntryKind::File)
            NoteFile(*again, name, ignoreCase, facts, markers);
        else
            NoteFolder(*again, name, facts, separator);
    }
    DecideInUse(facts, markers, ignoreCase);
    return facts;
}

bool HoldsFileEndingIn(FolderListing& listing, const char* tail, char separator)
{
    while (listing.FindNextEntry())
        if (listing.Kind() == EntryKind::File && EndsWith(LastName(listing.GetFilePath(), separator), tail, true))
            return true;
    return false;
}

bool HoldsIntelliSenseCache(FolderListing& listing, char separator)
{
    while (listing.FindNextEntry()) {
        const std::string name = LastName(listing.GetFilePath(), separator);
        if (listing.Kind() == EntryKind::File && EndsWith(name, ".ipch", true)) return true;
        if (listing.Kind() != EntryKind::Folder) continue;
        if (SameName(name, "AutoPCH", true)) return true;
        // Visual Studio 2010 to 2013: ipch\PROJECT-HASH\NAME.ipch.
        std::unique_ptr<FolderListing> inner = listing.OpenSubfolder();
        if (inner && HoldsFileEndingIn(*inner, ".ipch", separator)) return true;
    }
    return false;
}

bool SameName(const std::string& name, const char* other, bool ignoreCase)
{
    return name.size() == std::strlen(other) && EndsWith(name, other, ignoreCase);
}

bool EndsWith(const std::string& name, const char* tail, bool ignoreCase)
{
    const std::size_t length = std::strlen(tail);
    if (name.size() < length) return false;
    for (std::size_t i = 0; i < length; ++i) {
        char a = name[name.size() - length + i], b = tail[i];
        if (ignoreCase) {
            if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
            if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        }
        if (a != b) return false;
    }
    return true;
}

bool HasName(const std::vector<std::string>& names, const std::string& name, bool ignoreCase)
{
    for (const std::string& candidate : names)
        if (SameName(candidate, name.c_str(), ignoreCase)) return true;
    return false;
}

std::string LastName(const CString& path, char separator)
{
    const std::string& text = path.str();
    std::size_t at = LastIndexOf(text, separator);
    return at == std::string::npos ? text : text.substr(at + 1);
}
