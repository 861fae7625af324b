// --version of the command-line tools: "<name> <version>" and the tool ends.
#pragma once

#include <cstdio>
#include <cstring>

#include "common/version.h"

// True (after printing the version) when the command line is just --version.
inline bool TOOL_Version(int argc, char **argv, const char *name)
{
    if (argc != 2 || strcmp(argv[1], "--version") != 0)
        return false;
    printf("%s %s\n", name, QOVI_VERSION);
    return true;
}
