/*
 * Defines the logging category that the platform layer's header declares.
 */
#include "platform/platformlog.h"

namespace platform {

Q_LOGGING_CATEGORY(lcPlatform, "jorv.platform")

} // namespace platform
