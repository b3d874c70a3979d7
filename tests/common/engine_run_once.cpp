/*
 * Runs the engine once on the caller's options, log, host and files; the engine is a local, so it
 * is gone when the call returns or throws.
 */
#include "engine_run_once.h"

bool RunEngineOnce(CleaningOptions& options, CleaningLog& log, CleaningHost& host, FileSystem& files,
                   const RunModes& modes, RunListener* observer)
{
    CleaningEngine engine(options, log, host, files);
    engine.SetRunModes(modes, observer);
    return engine.OnStartCleaning();
}

std::vector<std::string> LogLines(const CleaningLog& log)
{
    std::vector<std::string> lines;
    for (int i = 0; i < log.Count(); ++i) lines.push_back(log.Line(i).str());
    return lines;
}
