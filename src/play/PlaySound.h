#pragma once
// The play scene's sound controller lives with the menu one in menus/.
#include "menus/PlaySound.h"
