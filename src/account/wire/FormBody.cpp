/*
 * Turns form bodies into fields and fields into form bodies, and escapes single path elements.
 * Reading splits at the raw separators first and decodes each part afterwards, so an escaped '&'
 * or '=' stays part of its value. Both writers share escapeInto and differ only in how a space is
 * written.
 */
#include "account/wire/FormBody.h"

namespace tw::wire {

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percentDecode(std::string_view s, bool plusAsSpace) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+' && plusAsSpace) {
            // Both digits must exist and be valid, so "%4" at the end of the text, or "%zz", falls
            // through to the plain copy below.
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hexDigitValue(s[i + 1]) >= 0 &&
                   hexDigitValue(s[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, the letter A. The output is not scanned again, so
            // "%2541" becomes "%41" and no further.
            out += static_cast<char>(hexDigitValue(s[i + 1]) * 16 + hexDigitValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

Form parseFormBody(std::string_view body) {
    Form form;
    std::size_t start = 0;
    while (start < body.size()) {
        auto amp = body.find('&', start);
        auto pair = body.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
        // Empty pieces are skipped and only the first '=' separates: "a=1&&b&c=x=y" gives a as
        // "1", b as "" and c as "x=y".
        if (!pair.empty()) {
            auto eq = pair.find('=');
            if (eq == std::string_view::npos) {
                form.emplace(percentDecode(pair, true), std::string());
            } else {
                form.emplace(percentDecode(pair.substr(0, eq), true),
                             percentDecode(pair.substr(eq + 1), true));
            }
        }
        if (amp == std::string_view::npos) break;
        start = amp + 1;
    }
    return form;
}

namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

void escapeInto(std::string& out, std::string_view s, bool spaceAsPlus) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char ch : s) {
        // Where char is signed, a byte above 0x7F would be negative and index outside kHex. As
        // unsigned, 0xE9 gives digits 14 and 9, written "%E9".
        auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            out += ch;
        } else if (c == ' ' && spaceAsPlus) {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
}

}  // namespace

std::string encodeFormBody(const FormFields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        // Each field adds at least its '=', so out is empty only before the first one.
        if (!out.empty()) out += '&';
        escapeInto(out, name, true);
        out += '=';
        escapeInto(out, value, true);
    }
    return out;
}

std::string encodePathElement(std::string_view value) {
    std::string out;
    // A space becomes %20 here, since '+' stands for itself in a path.
    escapeInto(out, value, false);
    return out;
}

}  // namespace tw::wire
