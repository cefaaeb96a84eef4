// The browser's save format: what is written reads back, a torn or foreign file is refused
// (never half read), and of the file and its mirror the newer one wins.
#include <gtest/gtest.h>

#include "platform/web/common/StoreFile.h"

namespace tw {
namespace {

// Holds the values most likely to be damaged on the way: both ends of the 32-bit range, text
// outside ASCII, an empty string, and characters that JSON must escape.
StoreValues sample() {
    StoreValues v;
    v.generation = 41;
    v.ints = {{"rubies", 30}, {"min", INT32_MIN}, {"max", INT32_MAX}};
    v.strings = {{"name", "người chơi 사용자 😀"}, {"empty", ""}, {"quote", "a\"b\\c\n"}};
    return v;
}

TEST(WebStoreFile, WhatIsWrittenReadsBack) {
    auto back = decodeStoreFile(encodeStoreFile(sample()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->generation, 41u);
    EXPECT_EQ(back->ints, sample().ints);
    EXPECT_EQ(back->strings, sample().strings);
}

TEST(WebStoreFile, BrokenUtf8FromTheNetworkIsStillSaved) {
    StoreValues v;
    // The byte C3 opens a two-byte UTF-8 sequence that never ends, which plain JSON text cannot
    // hold. Only the valid start "ab" must survive; what stands for the broken byte is left open.
    v.strings["peer"] = "ab\xC3";
    auto back = decodeStoreFile(encodeStoreFile(v));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->strings.at("peer").substr(0, 2), "ab");
}

TEST(WebStoreFile, ATornFileIsNeverHalfRead) {
    const std::string whole = encodeStoreFile(sample());
    // Tries every cut from 0 bytes to one short of the whole. The last byte must therefore matter:
    // a trailing newline after the JSON, for example, would let the longest cut decode and fail
    // here.
    for (size_t n = 0; n < whole.size(); ++n) EXPECT_FALSE(decodeStoreFile(whole.substr(0, n))) << n;
}

TEST(WebStoreFile, ForeignOrDamagedFilesAreRefused) {
    const char* cases[] = {
        "",
        "[]",
        R"({"format":"other","version":1,"generation":1,"ints":{},"strings":{}})",
        R"({"format":"twinline-store","version":2,"generation":1,"ints":{},"strings":{}})",
        R"({"format":"twinline-store","version":1,"generation":-1,"ints":{},"strings":{}})",
        R"({"format":"twinline-store","version":1,"generation":1,"ints":{"a":4294967296},"strings":{}})",
        R"({"format":"twinline-store","version":1,"generation":1,"ints":{"a":1.5},"strings":{}})",
        R"({"format":"twinline-store","version":1,"generation":1,"ints":{"a":1},"strings":{"a":"x"}})",
        R"({"format":"twinline-store","version":1,"generation":1,"ints":{},"strings":{"a":3}})",
        R"({"format":"twinline-store","version":1,"generation":1,"ints":[],"strings":{}})",
    };
    // The complete objects are each wrong in one respect. 4294967296 is 2^32, which would become 0
    // if cut to 32 bits, and the key "a" in both maps is refused although each entry is valid
    // alone.
    for (const char* c : cases) EXPECT_FALSE(decodeStoreFile(c)) << c;
}

TEST(WebStoreFile, TheNewerCopyWins) {
    StoreValues older, newer;
    older.generation = 3;
    older.ints["rubies"] = 1;
    newer.generation = 4;
    newer.ints["rubies"] = 2;
    // Asked in both orders, so the generation decides and not the position. A missing copy loses
    // to any present one, and two missing copies give none.
    EXPECT_EQ(newerStore(older, newer)->ints.at("rubies"), 2);
    EXPECT_EQ(newerStore(newer, older)->ints.at("rubies"), 2);
    EXPECT_EQ(newerStore(std::nullopt, older)->generation, 3u);
    EXPECT_EQ(newerStore(older, std::nullopt)->generation, 3u);
    EXPECT_FALSE(newerStore(std::nullopt, std::nullopt));
}

}  // namespace
}  // namespace tw
