// One cleaning run: walks the chosen folder, deletes the by-products the
// options select, empties and removes Debug and Release output folders,
// and lists each deletion in the cleaning log before attempting it.
#pragma once

#include "cleaning_log.h"
#include "cleaning_options.h"
#include "platform_services.h"

extern const char kLogFileName[];  // "Cleaning Log.txt", in the current directory

class CleaningEngine {
public:
    CleaningEngine(CleaningOptions& options, CleaningLog& log, CleaningHost& host, FileSystem& files);

    // The whole run. Returns false when an empty directory was refused.
    // A failure to write the log file leaves as CFileException, after the
    // wait cursor has been ended.
    bool OnStartCleaning();

    void CleanFolder(CString path);
    void AddLogLine(CString line);

private:
    void CleanListing(FolderListing& folder);
    void CleanSubfolder(FolderListing& parent, const CString& path);
    void PurgeFolder(FolderListing& parent);
    void PurgeListing(FolderListing& folder);
    void CleanFile(FolderListing& folder, CString path);
    bool IsBuildOutputFolder(const CString& path) const;
    void ReportUnlistable(const CString& path);
    void WriteLogFile();

    CleaningOptions& m_options;
    CleaningLog& m_log;
    CleaningHost& m_host;
    FileSystem& m_files;
};
