// The wire formats as the game writes and reads them (the server's side is in tests/server).
#include <gtest/gtest.h>

#include "account/wire/Envelope.h"
#include "account/wire/FormBody.h"
#include "account/wire/ReplayString.h"

namespace tw::wire {
namespace {

// The values hold the characters that could break a form body: its own separators, a literal plus
// and percent, a newline, and multi-byte text. One name contains a space, so names must be escaped
// too.
TEST(FormBodyEncoding, RoundTripsThroughTheServersParser) {
    const FormFields fields = {{"username", "Ana María"},
                               {"user_pass", "p&ss=w%rd+1"},
                               {"user_email", "가나@例え.jp"},
                               {"replay_data", "0.0,0,7|1.5,END,END"},
                               {"empty", ""},
                               {"a b", "x\ny"}};
    std::string body = encodeFormBody(fields);
    EXPECT_EQ(body.find(' '), std::string::npos);
    Form back = parseFormBody(body);
    // Fields are looked up by name afterwards, so equal sizes show that none was lost, split or
    // merged with another.
    ASSERT_EQ(back.size(), fields.size());
    for (const auto& [name, value] : fields) {
        auto it = back.find(name);
        // Stops the test here when a name is missing, since the next line dereferences the
        // iterator.
        ASSERT_NE(it, back.end()) << name;
        EXPECT_EQ(it->second, value) << name;
    }
}

// An id must stay one segment of the path. Dots pass through, but the slash after them becomes
// %2F, so "../x" cannot climb a level; ? and # are escaped before they could start a query or
// fragment. Escaping works per byte: é is two bytes in UTF-8 and gives %C3%A9.
TEST(FormBodyEncoding, PathElementsCannotChangeTheAddress) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"r1700000000abc-DEF_1.2~", "r1700000000abc-DEF_1.2~"},  // well-formed ids unchanged
        {"a/b", "a%2Fb"},
        {"../x?y#z", "..%2Fx%3Fy%23z"},
        {"a b", "a%20b"},
        {"é", "%C3%A9"},
    };
    for (const auto& c : cases) EXPECT_EQ(encodePathElement(c.in), c.out) << c.in;
}

// Two results are kept apart: no value when the body is not a JSON object, and a value with ok
// false when it is an object without a usable non-zero code. 1e121 and -1e300 fit no 64-bit
// integer, so the reader cannot simply cast the number; 0.5 counts as a failure although it is not
// zero.
TEST(EnvelopeReading, ErrorcodeAsNumberOrTextAndEverythingElseFails) {
    struct Case {
        const char* body;
        bool parsed;
        bool ok;
    } cases[] = {
        {R"({"errorcode":1,"data":{"a":1}})", true, true},
        {R"({"errorcode":"1"})", true, true},
        {R"({"errorcode":7})", true, true},
        {R"({"errorcode":1e121})", true, true},
        {R"({"errorcode":-1e300})", true, true},
        {R"({"errorcode":0.5})", true, false},
        {R"({"errorcode":0,"message":"No"})", true, false},
        {R"({"errorcode":"0"})", true, false},
        {R"({"message":"no code"})", true, false},
        {R"({"errorcode":"yes"})", true, false},
        {R"({"errorcode":null})", true, false},
        {R"({"errorcode":[1]})", true, false},
        {R"([1,2])", false, false},
        {"not json", false, false},
        {"", false, false},
        {"\xff\xfe{", false, false},
    };
    for (const auto& c : cases) {
        auto a = readEnvelope(c.body);
        EXPECT_EQ(a.has_value(), c.parsed) << c.body;
        // Without an envelope there is no ok to compare; the false in those rows is only a filler.
        if (a) {
            EXPECT_EQ(a->ok, c.ok) << c.body;
        }
    }
}

// A mistyped message becomes an empty string and mistyped data an empty object, so callers can
// look up keys without checking the type first. The assertions on a and b test that the body was
// parsed, not that the server reported success.
TEST(EnvelopeReading, WrongTypesReadAsEmpty) {
    auto a = readEnvelope(R"({"errorcode":0,"message":42,"data":"text"})");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->message, "");
    EXPECT_TRUE(a->data.is_object());
    EXPECT_TRUE(a->data.empty());
    auto b = readEnvelope(R"({"errorcode":0,"message":"Please log in again"})");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->message, "Please log in again");
}

// 0.1f is not exactly a tenth, so the sums drift off the true time. Rounding to the nearest tenth
// hides this; cutting off the rest would turn a sum just under 2.5 into 24.
TEST(ReplayWriting, OneDecimalAndNoDriftFromTenthSteps) {
    float clock = 0;
    for (int i = 0; i < 25; ++i) clock += 0.1f;
    EXPECT_EQ(secondsToTenths(clock), 25);
    float longClock = 0;
    for (int i = 0; i < 4000; ++i) longClock += 0.1f;
    EXPECT_EQ(formatTenths(secondsToTenths(longClock)), "400.0");
    EXPECT_EQ(formatTenths(0), "0.0");
    EXPECT_EQ(formatTenths(61), "6.1");
    // Times before the start are held at zero.
    EXPECT_EQ(secondsToTenths(-1.0), 0);
    // Times go in as tenths, so 25 is written 2.5 and 400 is written 40.0. The caller supplies the
    // bars between samples.
    std::string s = replaySample(0, 0, 15) + '|' + replaySample(25, 1, 15) + '|' + replayEndMark(400);
    EXPECT_EQ(s, "0.0,0,15|2.5,1,15|40.0,END,END");
    EXPECT_TRUE(parseReplay(s));
}

// Reading stops at the first bad sample and returns those before it. The end mark is itself an
// entry, which makes four here: three samples and the end at 31 tenths.
TEST(ReplayReading, PlaysWhatWasReadBeforeAFault) {
    auto full = readReplaySamples("0.0,0,7|1.5,1,7|2.0,2,7|3.1,END,END");
    ASSERT_EQ(full.size(), 4u);
    EXPECT_EQ(full[1].tenths, 15);
    EXPECT_EQ(full[2].score, 2);
    EXPECT_TRUE(full[3].end);
    EXPECT_EQ(full[3].tenths, 31);

    struct Case {
        const char* in;
        std::size_t samples;
    } cases[] = {
        {"", 0},
        {"0.0,0,7|1.5,1", 1},                // fields missing
        {"0.0,0,7|x,1,7|2.0,2,7", 1},        // not a number
        {"0.0,0,7|1.5,-1,7", 1},             // negative
        {"0.0,0,7|1.5,1,7|", 2},             // trailing bar
        {"0.0,0,7|0.5,END,END|9.0,3,7", 2},  // nothing after the end mark
        {"12,0,7|13.25,1,7", 2},             // loose times still read
    };
    for (const auto& c : cases) EXPECT_EQ(readReplaySamples(c.in).size(), c.samples) << c.in;

    // Builds 100000 well-formed samples, so only the limit passed as the second argument can stop
    // the reading at 5000. All but the first share the time 1.0, so repeated times are accepted.
    std::string many = "0.0,0,1";
    for (int i = 1; i < 100000; ++i) many += "|1.0," + std::to_string(i) + ",1";
    EXPECT_EQ(readReplaySamples(many, 5000).size(), 5000u);
}

}  // namespace
}  // namespace tw::wire
