#pragma once

// Whether the command line asks for the help or the version. A program
// answers those with a core application before it makes its GUI one, so
// they work without a display (over ssh, in scripts).
bool asksForHelpOrVersion(int argc, char **argv);
