// The one place where the tests make the cleaning engine and start a run:
// when the way the engine is put together changes, only this file follows.
// Used by the native tests and by the Wine tests alike.
#pragma once

#include <string>
#include <vector>

#include "run/cleaning_engine.h"

// One press of "Start Cleaning" on a fresh engine: OnStartCleaning's result,
// or its CFileException when the log file cannot be written. `modes` and
// `observer` are what the command line adds; left out, the run is the
// dialog's own.
bool RunEngineOnce(CleaningOptions& options, CleaningLog& log, CleaningHost& host, FileSystem& files,
                   const RunModes& modes = {}, RunListener* observer = nullptr);

// The log's lines in order, as plain strings for the test's comparisons.
std::vector<std::string> LogLines(const CleaningLog& log);
