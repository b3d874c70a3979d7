/*
 * Sums successful file removals that carry no category or rule, until a build output folder's
 * report takes the totals.
 */
#include "output_folder_tally.h"

void OutputFolderTally::Count(ActionReport& report)
{
    if (report.action == CleaningAction::RemoveFile && report.category == nullptr && report.rule == ProfileRule::None &&
        report.ok) {
        ++m_files;
        m_bytes += report.bytes;
    }
    // The trash counts what went with a folder itself.
    if (report.action == CleaningAction::RemoveFolder && report.buildOutputFolder &&
        report.disposal != DisposalKind::Trash) {
        report.files = m_files;
        report.bytes = m_bytes;
        // Without this, the next build output folder's report would include these files again.
        Forget();
    }
}
