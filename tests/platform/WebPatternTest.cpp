// The browser build checks e-mail addresses with the browser's own RegExp (`u` flag) over a
// translated pattern. Node runs the same JavaScript engine as Chromium: every address must get
// the answer ICU gives on the desktop.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "StoreTempDir.h"
#include "account/EmailCheck.h"
#include "platform/text/IcuTextPattern.h"
#include "platform/web/common/JsPattern.h"

namespace tw {
namespace {

// Includes inputs on which two regex engines can easily differ: trailing line breaks, combining
// marks, letters and digits of other scripts, and emoji outside the 16-bit range. Answers are
// matched to addresses by index.
const char* const kAddresses[] = {
    "player@mail.com", "player@mail.co.uk", "player@mail.info", "player@mail.c", "player@mail.",
    "player@do-main.org", "player@do_main.org", "player@mail..com", "first.last-2@mail.com",
    ".lead@mail.com", "a b@mail.com", "a+b@mail.com", "a@@mail.com", "", "player@mail.com\n",
    "player@mail.com\r\n", " player@mail.com", "пользователь@пример.рф", "用户@例子.中国",
    "사용자@예시.한국", "ユーザー@例え.jp", "người.dùng@ví-dụ.vn", "nguoi\u0300@vi.vn",
    "١٢٣@مثال.مصر", "用户@例子.中华人民", "😀@mail.com", "a@mail.c😀", "Ⅻ@roman.num",
    "zw\u200dj@mail.com", "a\u00a0b@mail.com", "x@y.z\u0301z",
};

// The pattern and texts travel in a JSON file, so quotes, line breaks and backslashes never pass
// through the shell. Each ofstream is a temporary that closes at the end of its statement, so both
// files are complete before node starts.
std::string runNode(const std::filesystem::path& dir, const std::string& pattern) {
    nlohmann::json input{{"pattern", pattern}, {"texts", kAddresses}};
    std::ofstream(dir / "input.json") << input.dump();
    std::ofstream(dir / "match.js") << R"(
const fs = require('fs');
const input = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const re = new RegExp(input.pattern, 'u');
process.stdout.write(JSON.stringify(input.texts.map(t => re.test(t))));
)";
    std::string cmd = "node " + (dir / "match.js").string() + " " + (dir / "input.json").string();
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        // A failed run gives an empty string, so partial output is not taken for answers.
        if (pclose(p) != 0) out.clear();
    }
    return out;
}

TEST(WebPattern, BrowserRegExpAgreesWithIcuOnEmailAddresses) {
    if (std::system("node --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no node to run the browser's RegExp";
    auto js = toJsUnicodePattern(kEmailPattern);
    ASSERT_TRUE(js);
    test::StoreTempDir dir;
    // With exceptions off, empty or broken output becomes a discarded value, which is not an array
    // and fails the next check with the pattern shown.
    auto answers = nlohmann::json::parse(runNode(dir.path(), *js), nullptr, false);
    ASSERT_TRUE(answers.is_array()) << "node refused " << *js;
    ASSERT_EQ(answers.size(), std::size(kAddresses));
    IcuTextPattern icu;
    // The script's re.test accepts a match anywhere in the text, while ICU is asked about the
    // whole of it, so the answers agree only if the pattern given to node is anchored.
    for (size_t i = 0; i < answers.size(); ++i)
        EXPECT_EQ(answers[i].get<bool>(), icu.matchesWhole(kEmailPattern, kAddresses[i])) << kAddresses[i];
}

TEST(WebPattern, WhatHasNoFaithfulFormIsRefused) {
    // Refused are a word boundary, a negated shorthand inside a class, a lone final backslash and
    // an unclosed class. The same \W outside a class is accepted below.
    for (const char* p : {"\\bword", "[\\W]", "[\\D]", "abc\\", "[abc"}) EXPECT_FALSE(toJsUnicodePattern(p)) << p;
    for (const char* p : {"a\\-b", "[\\w\\.\\-]+", "\\d{2}", "\\W+", "\\p{L}+"}) EXPECT_TRUE(toJsUnicodePattern(p)) << p;
}

}  // namespace
}  // namespace tw
