// The framework's standard error box for an exception that a handler let
// out: a stop icon, a text that names the file and gives the system's own
// description of the error, the application name as caption.
// Departs from the framework it imitates: the exception is a C++ object
// caught by reference (no ReportError member, no heap-allocated exception);
// the texts are our own.
#pragma once

#include "cstring.h"
#include "file.h"

// "Cannot write the file \"<name>\".\n\n<the system's description>"
CString AfxFileErrorText(const CFileException& error);

// Shows the error box for the exception being handled; call it only
// inside a catch block. Never throws.
void AfxReportException() noexcept;
