// The cleaning log kept in the main dialog's list box: its rows are the
// log's lines, in the order added (the box is unsorted).
//
// While a run adds rows the box does not redraw. Under Wine every row
// added to a visible list box redraws its scroll bar at once, about 5 ms a
// row: 300,000 rows would take some 25 minutes instead of well under a
// second. The rows show when redrawing resumes: before a message box
// opens over the dialog, and when the log object goes at the end of the run.
#pragma once

#include "run/cleaning_log.h"
#include "list_box.h"

class ListBoxLog : public CleaningLog {
public:
    explicit ListBoxLog(CListBox& box) : m_box(box) {}
    ~ListBoxLog() override { ShowRows(); }
    ListBoxLog(const ListBoxLog&) = delete;
    ListBoxLog& operator=(const ListBoxLog&) = delete;

    void Clear() override;
    void Append(const CString& line) override;
    int Count() const override { return m_box.GetCount(); }
    CString Line(int index) const override;

    // Lets the box redraw and show every row added so far.
    void ShowRows();

private:
    void HoldRedraw();

    CListBox& m_box;
    bool m_bHeld = false;
};
