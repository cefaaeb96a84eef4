#pragma once
#include <map>
#include <string>
#include <string_view>

namespace tw::server {

// The form fields of a request, in the order sent (a repeated name keeps every value).
using Form = std::multimap<std::string, std::string>;

// An application/x-www-form-urlencoded body: "a=1&b=x+y%21". '+' is a space, %XX a byte; a
// broken escape stays as it stands.
Form parseFormBody(std::string_view body);

}  // namespace tw::server
