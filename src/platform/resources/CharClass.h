#pragma once

namespace tw {

// The character properties the text runs need. The desktop asks ICU; the browser build,
// which carries no ICU data, answers from small tables and its packaged fonts.
bool isCombiningMark(char32_t c);     // Mn, Me, Mc
bool isUnicodeWhiteSpace(char32_t c);
bool isUnicodePunct(char32_t c);      // the P* categories
bool isPictographic(char32_t c);      // Extended_Pictographic or Emoji
bool isEmojiPresentation(char32_t c); // drawn as emoji without a variation selector

}  // namespace tw
