#pragma once

#include <QStringList>

// The marketplace program's start-up: look, command line, language and its
// window. Returns the process exit code.
int runMarketplace(int argc, char **argv);
