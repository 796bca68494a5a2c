/*
 * Compares the arguments after the program's name from left to right; only a whole argument
 * counts, so "--help=x" or "-hv" gives false.
 */
#include "common/helpversion.h"

#include <cstring>

bool asksForHelpOrVersion(int argc, char **argv)
{
    static const char *const kAnswered[] = {"-h", "--help", "--help-all", "-v", "--version"};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            return false; // the rest are file names
        for (const char *option : kAnswered)
            if (std::strcmp(argv[i], option) == 0)
                return true;
    }
    return false;
}
