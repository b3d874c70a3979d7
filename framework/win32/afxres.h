// The framework's own identifiers that a program's maps and resources use.
// Departs from the header it imitates: only the two this program needs.
#pragma once

#define ID_HELP 0xE146            // the standard help command
#define AFX_IDS_APP_TITLE 0xE000  // string: the application name, when a program has one
