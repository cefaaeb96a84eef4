// Linked into every test program: each test starts with the real assets wired, as the app wires
// them at start; a test that needs other assets installs its own source.
#include <gtest/gtest.h>

#include "engine/Services.h"
#include "platform/resources/FileAssetSource.h"

namespace {

class WireAssets : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { tw::Services::assets = &_assets; }
    void OnTestEnd(const ::testing::TestInfo&) override { tw::Services::assets = &_assets; }
    tw::FileAssetSource _assets{TWINLINE_ASSET_DIR};
};

[[maybe_unused]] const bool s_wired = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new WireAssets);
    return true;
}();

}  // namespace
