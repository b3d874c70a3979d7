#include "list_box.h"

#include <vector>

void CListBox::GetText(int index, CString& text) const
{
    int length = GetTextLen(index);
    if (length == LB_ERR) {
        text.Empty();
        return;
    }
    // The length may be an upper bound for multibyte text; the copy's own
    // result is the real one.
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1, '\0');
    LRESULT copied = SendMessageA(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
    if (copied == LB_ERR || copied < 0) {
        text.Empty();
        return;
    }
    std::size_t size = static_cast<std::size_t>(copied) <= static_cast<std::size_t>(length)
                           ? static_cast<std::size_t>(copied)
                           : static_cast<std::size_t>(length);
    text = CString(buffer.data(), size);
}
