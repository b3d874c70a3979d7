// The driver of the shell's folder picker ("Browse for Folder"), a dialog
// of the program's process with a tree view of the shell's namespace.
// The tree's item texts live in the other process: they are read through a
// buffer allocated there, since Wine does not carry a TVITEM across.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

namespace gui {

class FolderPicker {
public:
    explicit FolderPicker(HWND window);

    HWND window() const { return m_window; }
    HWND tree() const { return m_tree; }
    // The instruction shown above the tree.
    std::string Title() const;

    HTREEITEM Root() const;
    HTREEITEM Selection() const;
    std::vector<HTREEITEM> ChildrenOf(HTREEITEM item);  // expands the item first
    std::string ItemText(HTREEITEM item) const;

    // Walks down from the root: each name is matched (letter case ignored)
    // against the item texts of the level below, as the user reads them;
    // a drive is named by its letter ("C:"). Selects the last item found.
    bool Select(const std::vector<std::string>& names);
    bool Select(HTREEITEM item);

    bool IsOkEnabled() const;

private:
    HTREEITEM Find(HTREEITEM parent, const std::string& name);

    HWND m_window;
    HWND m_tree;
    DWORD m_processId;
};

// The names to walk through in the picker for a folder on drive C:, from
// the root of the namespace: the computer, the drive, then each folder.
std::vector<std::string> PickerRouteTo(const std::string& path);

}  // namespace gui
