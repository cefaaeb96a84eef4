#pragma once
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tw::wire {

// The form fields of a request, in the order sent (a repeated name keeps every value).
using Form = std::multimap<std::string, std::string>;
// Fields to send, in the order given.
using FormFields = std::vector<std::pair<std::string, std::string>>;

// An application/x-www-form-urlencoded body: "a=1&b=x+y%21". '+' is a space, %XX a byte; a
// broken escape stays as it stands.
Form parseFormBody(std::string_view body);

// %XX escapes decoded (a broken escape stays as it stands); '+' as a space when asked, as in form
// bodies (not in paths).
std::string percentDecode(std::string_view s, bool plusAsSpace);
// 0-15 for a hex digit, -1 for anything else.
int hexDigitValue(char c);

// The body for fields: every byte but letters, digits and "-._~" escaped as %XX, a space as '+'.
std::string encodeFormBody(const FormFields& fields);

// One path element: every byte but letters, digits and "-._~" escaped as %XX, so that a '/', '?'
// or '#' inside a value can never change the address. Well-formed ids come out unchanged.
std::string encodePathElement(std::string_view value);

}  // namespace tw::wire
