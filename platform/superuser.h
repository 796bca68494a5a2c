#pragma once

namespace platform {

// The process acts with the superuser's rights (effective user id 0), as it
// does when started with sudo or inside many containers.
bool runsAsSuperuser();

} // namespace platform
