/*
 * Registers the controller types that the engine tests attach to objects.
 */
#include "EngineFixture.h"

namespace tw {
TW_REGISTER_CONTROLLER(ProbeController);
TW_REGISTER_CONTROLLER(ProbeChild);
TW_REGISTER_CONTROLLER(OnlyOne);
}  // namespace tw
