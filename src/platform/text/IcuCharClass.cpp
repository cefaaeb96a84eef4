/*
 * Answers questions about single characters from ICU's Unicode tables, one stateless lookup per
 * call.
 */
#include <unicode/uchar.h>

#include "platform/resources/CharClass.h"

namespace tw {

bool isCombiningMark(char32_t c) {
    auto cat = u_charType(static_cast<UChar32>(c));
    return cat == U_NON_SPACING_MARK || cat == U_ENCLOSING_MARK || cat == U_COMBINING_SPACING_MARK;
}

bool isUnicodeWhiteSpace(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

bool isUnicodePunct(char32_t c) { return u_ispunct(static_cast<UChar32>(c)); }

// True for more than pictures: digits, # and * carry the emoji property too, so '7' passes here
// but not in isEmojiPresentation.
bool isPictographic(char32_t c) {
    auto u = static_cast<UChar32>(c);
    return u_hasBinaryProperty(u, UCHAR_EXTENDED_PICTOGRAPHIC) || u_hasBinaryProperty(u, UCHAR_EMOJI);
}

bool isEmojiPresentation(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EMOJI_PRESENTATION);
}

}  // namespace tw
