#pragma once
#include <string>

namespace tw {

// True for the only schemes the client speaks: http:// and https:// (any case), with a host.
bool isHttpUrl(const std::string& url);

}  // namespace tw
