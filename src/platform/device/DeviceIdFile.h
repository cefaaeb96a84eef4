#pragma once
#include <string>

namespace tw {

// 128 random bits as 32 lower-case hex digits.
std::string newDeviceId();

// The device id kept in <dataDir>/device_id: read when it holds a valid id, else a new one
// is made and written (atomically). When the file cannot be written the new id is still
// returned, and the failure logged; it then lasts only for this run.
std::string loadOrCreateDeviceId(const std::string& dataDir);

}  // namespace tw
