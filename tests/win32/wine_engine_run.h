// What the engine's runs under Wine check beyond the shared run helper: the
// walker's message for a folder it cannot list, a listing stepped to one
// entry, and the system's own texts for Win32 error codes.
#pragma once

#include <windows.h>

#include <string>

#include "engine_run.h"

// The walker's message for a folder it cannot list.
std::string NotFound(const std::string& path);
// Steps `listing` to the entry called `name`; false when it has none.
bool FindEntry(FolderListing& listing, const std::string& name);
// The system's text for a Win32 error code without its line end: the
// reason the Win32 listing gives for a refusal.
std::string SystemMessage(DWORD error);
