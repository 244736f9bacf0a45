// Choosing the backend for a program run by a user.
#include "platform/headless.h"
#include "platform/platform.h"

namespace platform {

// Placeholder until the terminal and plain backends exist.
void StartForUser() { headless::Install(); }

}  // namespace platform
