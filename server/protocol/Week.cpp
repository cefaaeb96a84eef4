#include "protocol/Week.h"

#include <fmt/format.h>

namespace tw::server {

namespace {

constexpr int64_t kDay = 86400;

int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 to the civil year and day of the year (1-based).
void yearAndDayOfYear(int64_t days, int64_t& year, int& dayOfYear) {
    // Howard Hinnant's civil_from_days.
    days += 719468;
    const int64_t era = floorDiv(days, 146097);
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
    static constexpr int kCum[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    dayOfYear = kCum[m - 1] + static_cast<int>(d) + ((leap && m > 2) ? 1 : 0);
    year = y;
}

}  // namespace

// 1970-01-01 was a Thursday: the Monday before it is day -3.
int64_t weekIndexAt(int64_t unixSeconds) { return floorDiv(floorDiv(unixSeconds, kDay) + 3, 7); }

int64_t weekStartSeconds(int64_t week) { return (week * 7 - 3) * kDay; }

std::string weekIdText(int64_t week) {
    // An ISO week belongs to the year of its Thursday.
    const int64_t thursday = week * 7;
    int64_t year = 0;
    int dayOfYear = 0;
    yearAndDayOfYear(thursday, year, dayOfYear);
    return fmt::format("{}-W{:02}", year, (dayOfYear - 1) / 7 + 1);
}

}  // namespace tw::server
