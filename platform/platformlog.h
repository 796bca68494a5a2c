#pragma once

#include <QLoggingCategory>

namespace platform {

// The Linux layer's Qt logging category, "jorv.platform".
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

} // namespace platform
