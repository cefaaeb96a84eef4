#include "account/EmailCheck.h"

#include <spdlog/spdlog.h>

#include "engine/Services.h"

namespace tw {

bool isValidEmail(const std::string& emailaddress) {
    if (!Services::patterns) {
        static bool logged = false;
        if (!logged) spdlog::error("no text pattern service: e-mail addresses cannot be checked");
        logged = true;
        return false;
    }
    // Longer than any real address (and than the server accepts).
    if (emailaddress.size() > kMaxEmailBytes) return false;
    return Services::patterns->matchesWhole(kEmailPattern, emailaddress);
}

}  // namespace tw
