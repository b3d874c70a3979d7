// Tests that make mounts (a private mount namespace, a tmpfs, a bind
// mount) skip where that cannot be done: no root, a sandbox. CI runs them
// as root on a machine that can (CI=true): there a skip would hide a test
// that never ran, so it fails instead.
#pragma once

#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <gtest/gtest.h>

inline bool MountsExpected()
{
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::strcmp(ci, "true") == 0 && ::geteuid() == 0;
}

// Ends the test where no mount could be made, `why` saying what failed:
// skipped, or failed under CI as root.
#define SKIP_WITHOUT_MOUNTS(why)                                                                           \
    do {                                                                                                   \
        if (MountsExpected()) GTEST_FAIL() << "CI runs as root, where mounts can be made, yet: " << (why); \
        GTEST_SKIP() << (why);                                                                             \
    } while (false)
