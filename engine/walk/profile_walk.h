// The cleaning walk as the command line's profile has it: each folder is
// looked at before its entries are acted on (folder_survey.h), what it
// learns is handed down to the folders below, and a folder that the
// profile takes whole goes only once everything in it went. Its own names
// and exclusions, package folders and the keep marker go with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cleaning_visit.h"
#include "rules/folder_context.h"

class ProfileWalk : public CleaningVisit {
public:
    ProfileWalk(const VisitContext& context, const CString& top) : CleaningVisit(context, top)
    {
        m_entering.path = top;
    }

    // Counts what left the folder `report` names as its own, for that
    // folder's removal: every report of the walk passes here.
    void Heard(const ActionReport& report);

    Step Opened(FolderListing& listing) override;
    Step Visit(FolderListing& folder) override;
    void Left(FolderListing& parent) override;
    void Broken(FolderListing& listing, FolderListing* parent) override;
    void Ended() override;

private:
    // The subfolder that the last visit asked to enter, for its Opened:
    // its path (for a message), its name, and the rule it is swept by.
    struct Entering {
        CString path;
        std::string name;
        ProfileRule sweep = ProfileRule::None;
    };

    FolderContext LookAt(FolderListing& listing);
    void EnterSubfolder(FolderContext& child, FolderListing& listing) const;
    void InheritContext(FolderContext& child, const FolderContext& parent, ProfileRule sweep) const;
    void EnterTopFolder(FolderContext& top, FolderListing& listing);
    void NameTopFolder(FolderListing* listing);
    std::string TopName(std::size_t up) const;
    EntryPlace PlaceOfFiles() const;
    std::uint64_t CurrentVisit() const { return m_contexts.empty() ? 0 : m_contexts.back().visit; }

    void VisitFile(FolderListing& folder, const std::string& name);
    Step VisitFolder(FolderListing& folder, const CString& path, const std::string& name);
    Step EnterAs(const CString& path, const std::string& name, ProfileRule sweep);
    bool LooksForPackages() const;
    PackageFolder PackageFolderAt(FolderListing& folder, const CString& path, const std::string& name, bool& unlisted);
    bool KeepsPackageFolder(const CString& path, PackageFolder kind);
    void CleanFileByRule(FolderListing& folder, CString path, ProfileRule rule);
    void RemoveEmptiedByRule(FolderListing& parent, ProfileRule rule, std::uint64_t contents);
    bool KeptInUse(const std::string& solution);
    bool CacheHeldOpen(FolderListing& folder, const std::string& name);

    // The folders the walk is in, from the top folder down, and the one it
    // has just left.
    std::vector<FolderContext> m_contexts;
    FolderContext m_left;
    std::uint64_t m_visits = 0;
    Entering m_entering;
    // The last names of the folder cleaned, its own first (NameTopFolder).
    std::vector<std::string> m_topNames;
};
