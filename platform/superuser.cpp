/*
 * Compares the effective user id with 0, the superuser's.
 */
#include "platform/superuser.h"

#include <unistd.h>

namespace platform {

bool runsAsSuperuser()
{
    return ::geteuid() == 0;
}

} // namespace platform
