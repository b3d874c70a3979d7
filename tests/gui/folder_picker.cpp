/*
 * Drives a tree view owned by another process through window messages. Item handles travel as
 * plain message values, while item texts pass through a TVITEMW that RemoteBuffer places in that
 * process. Selecting by names starts at Root, lets Find compare the ItemText of what ChildrenOf
 * returns at each level, and hands the last handle to the overload that moves the caret.
 * PickerRouteTo builds the list of names for that walk.
 */
#include "folder_picker.h"

#include "window_query.h"

namespace gui {
namespace {

// A block of memory in another process, for messages that carry pointers.
class RemoteBuffer {
public:
    // Relies on m_process being declared before m_address: the handle must exist when the
    // allocation runs. If either step fails, m_address stays null and ok() is false.
    RemoteBuffer(DWORD processId, std::size_t size)
        : m_process(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId)),
          m_address(m_process ? VirtualAllocEx(m_process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)
                              : nullptr)
    {
    }
    ~RemoteBuffer()
    {
        // Freed before the handle closes, since VirtualFreeEx works through it; MEM_RELEASE
        // requires a size of 0.
        if (m_address) VirtualFreeEx(m_process, m_address, 0, MEM_RELEASE);
        if (m_process) CloseHandle(m_process);
    }
    // A copy would free the block and close the handle a second time.
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;

    bool ok() const { return m_address != nullptr; }
    // The result is an address in the other process and must not be dereferenced here.
    char* at(std::size_t offset) const { return static_cast<char*>(m_address) + offset; }
    bool Write(std::size_t offset, const void* data, std::size_t size) const
    {
        return WriteProcessMemory(m_process, at(offset), data, size, nullptr) != 0;
    }
    bool Read(std::size_t offset, void* data, std::size_t size) const { return ReadAt(at(offset), data, size); }
    // Reads from anywhere in the other process.
    bool ReadAt(const void* address, void* data, std::size_t size) const
    {
        return ReadProcessMemory(m_process, address, data, size, nullptr) != 0;
    }

private:
    HANDLE m_process;
    void* m_address;
};

std::string Narrow(const wchar_t* wide)
{
    char text[1024] = "";
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    return text;
}

bool SameName(const std::string& a, const std::string& b)
{
    // The invariant locale keeps the result independent of the user's settings; -1 means both
    // strings end at their null.
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) == CSTR_EQUAL;
}
}  // namespace

FolderPicker::FolderPicker(HWND window)
    : m_window(window), m_tree(FindWindowExA(window, nullptr, WC_TREEVIEWA, nullptr)), m_processId(ProcessOf(window))
{
}

std::string FolderPicker::Title() const
{
    // The instruction is the first text control of the picker.
    for (HWND child : Children(m_window))
        if (ClassName(child) == "Static" && IsWindowVisible(child)) return Text(child);
    return "";
}

HTREEITEM FolderPicker::Root() const
{
    return reinterpret_cast<HTREEITEM>(SendMessageW(m_tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
}

HTREEITEM FolderPicker::Selection() const
{
    return reinterpret_cast<HTREEITEM>(SendMessageW(m_tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
}

std::vector<HTREEITEM> FolderPicker::ChildrenOf(HTREEITEM item)
{
    // A tree may add an item's children only while it expands, so this precedes the query for the
    // first child. SendMessage returns once that is done.
    SendMessageW(m_tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
    std::vector<HTREEITEM> children;
    for (auto child = reinterpret_cast<HTREEITEM>(
             SendMessageW(m_tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
         child; child = reinterpret_cast<HTREEITEM>(
                    SendMessageW(m_tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(child))))
        children.push_back(child);
    return children;
}

std::string FolderPicker::ItemText(HTREEITEM item) const
{
    // The TVITEMW lies at offset 0 and the text at 256, past the structure's end: 256 + 512 * 2 =
    // 1280 bytes in one block.
    constexpr std::size_t textOffset = 256;
    constexpr int textChars = 512;
    RemoteBuffer buffer(m_processId, textOffset + textChars * sizeof(wchar_t));
    if (!buffer.ok()) return "";
    TVITEMW request = {};
    request.mask = TVIF_TEXT;
    request.hItem = item;
    // The tree follows this pointer in its own process, so it must be a remote address.
    request.pszText = reinterpret_cast<LPWSTR>(buffer.at(textOffset));
    request.cchTextMax = textChars;
    wchar_t zero = 0;
    buffer.Write(0, &request, sizeof request);
    buffer.Write(textOffset, &zero, sizeof zero);
    if (!SendMessageW(m_tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(buffer.at(0)))) return "";
    // The tree may answer with a pointer of its own instead of filling ours.
    buffer.Read(0, &request, sizeof request);
    // At most 511 characters are read into the 512, so the last one stays zero and ends the
    // string.
    wchar_t text[textChars] = {};
    buffer.ReadAt(request.pszText, text, sizeof text - sizeof(wchar_t));
    return Narrow(text);
}

HTREEITEM FolderPicker::Find(HTREEITEM parent, const std::string& name)
{
    for (HTREEITEM child : ChildrenOf(parent)) {
        const std::string text = ItemText(child);
        // A drive's item shows a label around its letter, so "C:" is found as "(C:)" inside a text
        // such as "Local Disk (C:)".
        const bool isDrive = name.size() == 2 && name[1] == ':';
        if (isDrive ? text.find("(" + name + ")") != std::string::npos : SameName(text, name)) return child;
    }
    return nullptr;
}

bool FolderPicker::Select(const std::vector<std::string>& names)
{
    HTREEITEM item = Root();
    for (const std::string& name : names) {
        // A missing level ends the walk before the selection moves, though the levels already
        // visited stay expanded. An empty list selects the root.
        item = item ? Find(item, name) : nullptr;
        if (!item) return false;
    }
    return Select(item);
}

bool FolderPicker::Select(HTREEITEM item)
{
    SendMessageW(m_tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    // The caret is read back because a tree can refuse a selection.
    return Selection() == item;
}

bool FolderPicker::IsOkEnabled() const { return IsWindowEnabled(GetDlgItem(m_window, IDOK)) != 0; }

std::vector<std::string> PickerRouteTo(const std::string& path)
{
    std::vector<std::string> route{"My Computer"};
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string::npos) end = path.size();
        // Empty pieces are dropped: "C:\Temp\Pick Me" gives "My Computer", "C:", "Temp", "Pick
        // Me", and "C:\" gives just the first two.
        if (end > start) route.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return route;
}

}  // namespace gui
