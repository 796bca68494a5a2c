#pragma once

// The studio program's whole start-up and event loop; returns the exit code.
int runStudio(int argc, char **argv);
