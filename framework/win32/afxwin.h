// Our framework layer over Win32, all of it: include this in the dialog
// program's sources. Each header says where it departs from the classes it
// imitates.
#pragma once

#include <windows.h>

#include "afxres.h"
#include "archive.h"
#include "button.h"
#include "cmd_target.h"
#include "cstring.h"
#include "data_exchange.h"
#include "dialog.h"
#include "error_box.h"
#include "file.h"
#include "file_find.h"
#include "list_box.h"
#include "menu.h"
#include "message_box.h"
#include "message_map.h"
#include "paint_dc.h"
#include "win_app.h"
#include "wnd.h"
