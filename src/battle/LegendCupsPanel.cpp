/*
 * Registers the legendary list's controller, whose constructor just configures StoredRanksPanel.
 */
#include "battle/LegendCupsPanel.h"

namespace tw {

TW_REGISTER_CONTROLLER(LegendCupsPanel);

}  // namespace tw
