#include "battle/PreviousCupsUI.h"

namespace tw {

TW_REGISTER_CONTROLLER(PreviousCupsUI);

}  // namespace tw
