#pragma once
#include <string>
#include <string_view>

namespace tw {

// Language of a POSIX locale name as a lower-case ISO 639 code: "vi_VN.UTF-8" -> "vi",
// "fr_FR@euro" -> "fr"; "C", "POSIX", "C.UTF-8" and anything unreadable -> "en".
std::string languageFromLocale(std::string_view locale);

// The messages locale of this process's environment: the first set, non-empty of LC_ALL,
// LC_MESSAGES and LANG (the POSIX order), through languageFromLocale; "en" when none is set.
std::string languageFromEnvironment();

}  // namespace tw
