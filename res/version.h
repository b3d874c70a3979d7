// The program's version, shared by the version resource, the About box and
// the command line's --version.
#pragma once

#define TARNWICK_VERSION_MAJOR 1
#define TARNWICK_VERSION_MINOR 3
#define TARNWICK_VERSION_PATCH 0
#define TARNWICK_VERSION_BUILD 1

#define TARNWICK_VERSION_STRING "1.3.0.1"
#define TARNWICK_VERSION_COMMAS "1, 3, 0, 1"
