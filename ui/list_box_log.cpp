#include "list_box_log.h"

void ListBoxLog::Clear()
{
    HoldRedraw();
    m_box.ResetContent();
}

void ListBoxLog::Append(const CString& line)
{
    HoldRedraw();
    // A row the box refuses (out of memory) is simply missing from the log.
    m_box.AddString(line);
}

CString ListBoxLog::Line(int index) const
{
    CString text;
    m_box.GetText(index, text);
    return text;
}

void ListBoxLog::HoldRedraw()
{
    if (m_bHeld) return;
    m_box.SetRedraw(FALSE);
    m_bHeld = true;
}

void ListBoxLog::ShowRows()
{
    if (!m_bHeld) return;
    m_bHeld = false;
    m_box.SetRedraw(TRUE);
    ::RedrawWindow(m_box.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}
