#pragma once
#include <string>

namespace tw::server {

// Writes the port, in decimal and a newline, so that a reader sees the whole file or none: a
// temporary file beside it, renamed over it. Returns an error text, empty on success.
std::string writePortFile(const std::string& path, int port);

}  // namespace tw::server
