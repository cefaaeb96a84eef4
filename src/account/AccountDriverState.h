#pragma once

namespace tw {

// The driver's "account" state field: logged-in flag, account id and name, the busy flag and
// the account panel's status line.
void registerAccountDriverState();

}  // namespace tw
