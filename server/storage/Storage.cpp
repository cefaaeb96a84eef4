/*
 * Holds the rank sort and the default forms of the writes that hand on their outcome. Those
 * defaults call the blocking virtual method and then `then`, all on the caller's thread.
 */
#include "storage/Storage.h"

#include <algorithm>
#include <tuple>

namespace tw::server {

void sortByRank(std::vector<Standing>& standings) {
    std::sort(standings.begin(), standings.end(), [](const Standing& a, const Standing& b) {
        // Negated cups turn the ascending tuple order into falling cups: 7 cups come first, then 5
        // reached at 100, then 5 reached at 200.
        return std::make_tuple(-a.cups, a.reachedAt, a.uid) < std::make_tuple(-b.cups, b.reachedAt, b.uid);
    });
}

namespace {

// The result first, then `then` outside the try: a throwing `then` is not called twice.
template <typename T, typename F>
void waitThen(F&& write, const Then<T>& then) {
    // After a failure `then` gets this default value along with the error.
    T result{};
    std::exception_ptr error;
    try {
        result = write();
    } catch (...) {
        error = std::current_exception();
    }
    then(std::move(result), error);
}

}  // namespace

void Storage::saveRecordThen(const NewRecord& record, int64_t nowMicros, Then<SavedRecord> then) {
    waitThen<SavedRecord>([&] { return saveRecord(record, nowMicros); }, then);
}

void Storage::issueOfferThen(int64_t uid, int64_t recordId, int64_t ownerUid, int32_t board, int64_t seed,
                             int64_t now, Then<int64_t> then) {
    waitThen<int64_t>([&] { return issueOffer(uid, recordId, ownerUid, board, seed, now); }, then);
}

void Storage::saveUserDataThen(int64_t uid, int32_t totalRuby, int32_t userExp,
                               const std::optional<std::string>& avatarUrl,
                               const std::optional<std::string>& userData, Then<bool> then) {
    waitThen<bool>(
        [&] {
            saveUserData(uid, totalRuby, userExp, avatarUrl, userData);
            // saveUserData returns nothing, so true marks success; a throw leaves the default
            // false.
            return true;
        },
        then);
}

}  // namespace tw::server
