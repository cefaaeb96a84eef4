#pragma once

namespace tw::menuSound {

// The slots of the menu sound controller (GUISound); silent when the scene has none.
void touch();
void timeTick();
void catchedRock();
void catchedDiamond();

}  // namespace tw::menuSound
