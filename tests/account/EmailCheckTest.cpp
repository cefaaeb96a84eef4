// The registration's e-mail check, over the real ICU text pattern service.
#include <gtest/gtest.h>

#include "account/EmailCheck.h"
#include "engine/Services.h"
#include "platform/text/IcuTextPattern.h"

namespace tw {
namespace {

struct EmailCheck : ::testing::Test {
    IcuTextPattern patterns;
    TextPattern* before = nullptr;
    void SetUp() override {
        before = Services::patterns;
        Services::patterns = &patterns;
    }
    void TearDown() override { Services::patterns = before; }
};

struct Case {
    const char* address;
    bool valid;
};

TEST_F(EmailCheck, EndingsAfterTheAtSign) {
    const Case cases[] = {
        {"player@mail.com", true},
        {"player@mail.de", true},
        {"player@mail.co.uk", true},  // several endings of two or three
        {"player@mail.com.vn.org", true},
        {"player@mail.info", false},  // one ending of four
        {"player@mail.comm", false},
        {"player@mail.server.com", false},  // second domain name longer than three
        {"player@mail.abc.com", true},      // ... but three is an ending
        {"player@mail.c", false},
        {"player@mail", false},
        {"player@mail.", false},
        {"player@mail.co.u", false},
        {"player@do-main.org", true},
        {"player@do_main.org", true},  // the underscore is a word character
        {"player@.com", false},
        {"player@mail..com", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isValidEmail(c.address), c.valid) << c.address;
}

TEST_F(EmailCheck, TheNameBeforeTheAtSign) {
    const Case cases[] = {
        {"first.last-2@mail.com", true},
        {".lead@mail.com", true},  // dots anywhere in the name are allowed
        {"a@b.cd", true},
        {"@mail.com", false},
        {"a b@mail.com", false},
        {"a+b@mail.com", false},
        {"a@@mail.com", false},
        {"a@b@mail.com", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isValidEmail(c.address), c.valid) << c.address;
}

TEST_F(EmailCheck, WholeTextOnlyNoTrailingLineBreakOrSpace) {
    const Case cases[] = {
        {"player@mail.com\n", false}, {"player@mail.com\r\n", false}, {"\nplayer@mail.com", false},
        {" player@mail.com", false},  {"player@mail.com ", false},    {"player@mail.com\t", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isValidEmail(c.address), c.valid) << c.address;
}

TEST_F(EmailCheck, LettersAndDigitsOfEveryScript) {
    const Case cases[] = {
        {"пользователь@пример.рф", true},
        {"用户@例子.中国", true},
        {"사용자@예시.한국", true},
        {"ユーザー@例え.jp", true},     // the long-vowel mark is a letter
        {"người.dùng@ví-dụ.vn", true},  // precomposed Vietnamese letters
        {"nguoi\u0300@vi.vn", true},    // a combining mark counts as a word character
        {"١٢٣@مثال.مصر", true},         // Arabic-Indic digits
        {"élodie@exemple.fr", true},
        {"用户@例子.中华人民", false},  // a four-character ending is still too long
        {"😀@mail.com", false},          // emoji are not word characters
        {"a@mail.c😀", false},
        {"a\xC3@mail.com", false},  // broken UTF-8
    };
    for (const auto& c : cases) EXPECT_EQ(isValidEmail(c.address), c.valid) << c.address;
}

TEST_F(EmailCheck, OverlongAddressesAreRefusedQuickly) {
    std::string name(300, 'a');
    EXPECT_FALSE(isValidEmail(name + "@mail.com"));
    std::string domain;
    for (int i = 0; i < 80; ++i) domain += ".ab";
    EXPECT_TRUE(isValidEmail("a@b" + domain.substr(0, 240)));
    EXPECT_FALSE(isValidEmail("a@b" + domain.substr(0, 240) + "!"));
}

TEST(EmailCheckWithoutService, NothingPasses) {
    TextPattern* before = Services::patterns;
    Services::patterns = nullptr;
    EXPECT_FALSE(isValidEmail("player@mail.com"));
    Services::patterns = before;
}

TEST(IcuTextPattern, BadPatternMatchesNothing) {
    IcuTextPattern p;
    EXPECT_FALSE(p.matchesWhole("([a-", "a"));
    EXPECT_FALSE(p.matchesWhole("([a-", "a"));  // kept as broken, asked again
    EXPECT_TRUE(p.matchesWhole("a+", "aaa"));
    EXPECT_FALSE(p.matchesWhole("a+", "aaab"));  // matches(), not find()
}

}  // namespace
}  // namespace tw
