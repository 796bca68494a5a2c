#pragma once

#include <QString>

namespace platform {

// The NDI runtime library, loaded once at the first call: from the folders
// named by NDI_RUNTIME_DIR_V6, _V5 and _V4, then by file name. Null when it
// cannot be loaded; `tried` receives the places that were tried.
void *ndiRuntime(QString *tried = nullptr);
// A function of the loaded runtime, null when it is missing.
void *ndiFunction(const char *name);
// The runtime's file name on this system.
QString ndiRuntimeFileName();

} // namespace platform
