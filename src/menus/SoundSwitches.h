#pragma once
#include <string>

namespace tw {

class Node;

// The two stored switches of the sound controllers and the audio-source helpers they share.
namespace soundSwitch {

inline constexpr const char* kSoundKey = "sound_on";
inline constexpr const char* kMusicKey = "music_on";

// Never written (or no store) reads on; otherwise on exactly when the value is "on".
bool read(const char* key);
// Stores "on" or "off".
void write(const char* key, bool on);

// The audio source child `name` of `owner`; made with the clip of the same name when the
// scene does not declare one, so a bare controller object plays every slot.
Node* source(Node& owner, const std::string& name, const std::string& clip, bool loop = false);

}  // namespace soundSwitch
}  // namespace tw
