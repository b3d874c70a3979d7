/*
 * Builds the message texts tests compare against and moves a listing forward to a named entry.
 */
#include "wine_engine_run.h"

std::string NotFound(const std::string& path)
{
    return "Error! Probably the directory\n\n" + path + "\n\n does not exist.";
}

bool FindEntry(FolderListing& listing, const std::string& name)
{
    while (listing.FindNextEntry()) {
        // The backslash is matched too, so "a.obj" does not stop at "xa.obj".
        std::string path = listing.GetFilePath().str();
        if (path.size() > name.size() &&
            path.compare(path.size() - name.size() - 1, std::string::npos, "\\" + name) == 0)
            return true;
    }
    // A miss has used up the listing's remaining entries.
    return false;
}

std::string SystemMessage(DWORD error)
{
    char text[512] = "";
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                                  sizeof text, nullptr);
    // A failed lookup has length 0 and gives an empty string.
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\r' || message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return message;
}
