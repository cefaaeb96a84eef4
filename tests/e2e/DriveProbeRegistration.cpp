/*
 * Registers the probe as a controller with the engine's macro.
 */
#include "DriveProbe.h"

namespace tw {
TW_REGISTER_CONTROLLER(DriveProbe);
}
