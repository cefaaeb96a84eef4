/*
 * Checks the order in which the sources of the data folder are tried. One test passes all four
 * sources in as plain strings, so the order is tested apart from the machine it runs on; the other
 * changes real environment variables through ScopedEnv, which puts them back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/store/DataDir.h"

namespace tw {
namespace {

TEST(StoreDataDirTest, FlagThenEnvironmentThenXdgThenHome) {
    struct Case {
        DataDirSources in;
        const char* want;  // nullptr: none applies
    };
    const Case cases[] = {
        {{"/flag", "/env", "/xdg", "/home/p"}, "/flag"},
        {{"", "/env", "/xdg", "/home/p"}, "/env"},
        {{"", "", "/xdg", "/home/p"}, "/xdg/twinline"},
        {{"", "", "", "/home/p"}, "/home/p/.local/share/twinline"},
        // A relative XDG_DATA_HOME is invalid and ignored.
        {{"", "", "relative/xdg", "/home/p"}, "/home/p/.local/share/twinline"},
        // The flag and the variable are taken as given, relative or not.
        {{"saves", "/env", "", ""}, "saves"},
        {{"", "", "", ""}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.flag + "|" + c.in.twinlineEnv + "|" + c.in.xdgDataHome + "|" + c.in.home);
        const auto got = resolveDataDir(c.in);
        if (!c.want) {
            EXPECT_FALSE(got.has_value());
        } else {
            // An ASSERT, because got is dereferenced on the next line.
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(got->string(), c.want);
        }
    }
}

// Sets an environment variable for the life of the object, then restores it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : _name(name) {
        // The old value is copied before setenv can invalidate it. The name is kept as a bare
        // pointer, so it must outlive the object, as a literal does.
        if (const char* old = std::getenv(name)) _old = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { _old ? setenv(_name, _old->c_str(), 1) : unsetenv(_name); }

private:
    const char* _name;
    // Empty means the variable was not set, which differs from being set to an empty string.
    std::optional<std::string> _old;
};

TEST(StoreDataDirTest, ReadsTheRealEnvironment) {
    {
        ScopedEnv env("TWINLINE_DATA_DIR", "/from/env");
        EXPECT_EQ(resolveDataDir("").value().string(), "/from/env");
        EXPECT_EQ(resolveDataDir("/from/flag").value().string(), "/from/flag");
    }
    // A null value unsets the variable, so the XDG folder gets its turn.
    ScopedEnv env("TWINLINE_DATA_DIR", nullptr);
    ScopedEnv xdg("XDG_DATA_HOME", "/xdg/data");
    EXPECT_EQ(resolveDataDir("").value().string(), "/xdg/data/twinline");
}

}  // namespace
}  // namespace tw
