// The age limit: recent work stays, and so does whatever cannot be shown
// to be old enough.
#include "run/cleaning_engine.h"
#include "folder_walk.h"

// Looks for anything modified after the limit inside a build output
// folder, and stops at the first.
class CleaningEngine::RecentWorkVisit : public FolderVisitor {
public:
    explicit RecentWorkVisit(const CleaningEngine& engine) : m_engine(engine) {}
    bool Found() const { return m_found; }
    bool Done() override { return m_found; }

    Step Visit(FolderListing& folder) override
    {
        // Never entered, and never removed: what it holds does not count.
        const bool isFolder = folder.Kind() == EntryKind::Folder;
        if (isFolder && m_engine.IsGuardedFolder(folder)) return Step::Skip;
        EntryInfo info;
        if (!folder.ReadEntryInfo(info) || !m_engine.m_rules.OldEnough(info)) m_found = true;
        return isFolder && !m_found ? Step::Enter : Step::Skip;
    }

    bool MadeRoom() override { return m_engine.m_disposal->Settle(); }
    void Unlistable(FolderListing&) override { m_found = true; }
    // A listing cut short may have hidden recent work.
    void Broken(FolderListing&, FolderListing*) override { m_found = true; }

private:
    const CleaningEngine& m_engine;
    bool m_found = false;
};

// Reads the current file's size and date when the run needs them; false
// when the age limit keeps the file. A date that cannot be read keeps it
// too: what cannot be shown to be old enough is left alone.
bool CleaningEngine::OldEnough(FolderListing& folder, EntryInfo& entry)
{
    if (!m_rules.LimitsAge() && (!m_rules.MeasuresSizes() || m_disposal->MeasuresFiles(folder))) return true;
    bool known = folder.ReadEntryInfo(entry);
    return !m_rules.LimitsAge() || (known && m_rules.OldEnough(entry));
}

// A build output folder is old enough when it, and everything inside it
// at any depth, was last modified at or before the limit: last week's
// build in an old folder keeps the whole folder.
bool CleaningEngine::FolderOldEnough(FolderListing& parent)
{
    EntryInfo self;
    if (!parent.ReadEntryInfo(self) || !m_rules.OldEnough(self)) return false;
    std::unique_ptr<FolderListing> listing = OpenSubfolder(parent);
    if (!listing) return false;
    RecentWorkVisit visit(*this);
    WalkFolder(*listing, &parent, visit);
    return !visit.Found();
}
