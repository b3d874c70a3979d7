/*
 * A static object's constructor makes the selection at start-up, while FileApiCodePage asks the
 * system afresh at each call.
 */
#include "code_page.h"

#include <mbctype.h>

namespace {
struct AnsiMultibyteCodePage {
    AnsiMultibyteCodePage() { SelectAnsiMultibyteCodePage(); }
};
AnsiMultibyteCodePage s_codePage __attribute__((init_priority(101)));
}  // namespace

UINT FileApiCodePage() { return AreFileApisANSI() ? CP_ACP : CP_OEMCP; }

void SelectAnsiMultibyteCodePage() { _setmbcp(_MB_CP_ANSI); }
