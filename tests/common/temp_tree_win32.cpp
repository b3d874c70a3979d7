/*
 * Makes the scratch folder under a name obtained from GetTempFileNameA, creates parent folders as
 * files are added, and deletes the tree from the bottom up when the object goes.
 */
#include "temp_tree.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>

namespace {
void CreateFolders(const std::string& path)
{
    // Starting at index 3 skips the drive's own backslash: "C:\a\b" creates "C:\a" here and the
    // full path after the loop. Folders that exist already just make the call fail, which is
    // ignored.
    for (std::size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1))
        CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
    CreateDirectoryA(path.c_str(), nullptr);
}

void RemoveAll(const std::string& path)
{
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((path + "\\*.*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::string name = data.cFileName;
            if (name == "." || name == "..") continue;
            std::string child = path + "\\" + name;
            // A read-only entry would refuse its deletion. The tests below use the attributes from
            // the listing, which this call does not change.
            SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                RemoveAll(child);
            else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                continue;  // a link: never followed, left for the folder removal to fail on
            else
                DeleteFileA(child.c_str());
        } while (FindNextFileA(find, &data));
        // The search handle is closed first, since an open one can keep the folder from being
        // removed.
        FindClose(find);
    }
    RemoveDirectoryA(path.c_str());
}
}  // namespace

TempTree::TempTree()
{
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    char unique[MAX_PATH];
    GetTempFileNameA(base, "tw", 0, unique);  // reserves a unique name as a file
    // The placeholder file must go before a folder can take its name.
    DeleteFileA(unique);
    m_root = unique;
    if (!CreateDirectoryA(m_root.c_str(), nullptr)) ADD_FAILURE() << "cannot create " << m_root;
}

TempTree::~TempTree() { RemoveAll(m_root); }

void TempTree::file(const std::string& relative, const std::string& content) const
{
    std::string full = path(relative);
    CreateFolders(full.substr(0, full.rfind('\\')));
    std::ofstream out(full, std::ios::binary);
    out << content;
}

void TempTree::folder(const std::string& relative) const { CreateFolders(path(relative)); }

bool TempTree::exists(const std::string& relative) const
{
    return GetFileAttributesA(path(relative).c_str()) != INVALID_FILE_ATTRIBUTES;
}
