#pragma once
#include <gtest/gtest.h>

#include "engine/Services.h"
#include "platform/StoreTempDir.h"
#include "platform/store/OpenStore.h"
#include "state/Config.h"
#include "state/StateDoubles.h"

namespace tw::test {

// Config over a real SQLite store in a fresh directory, as at a fresh launch.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        reopenStore();
        Services::device = &device;
        Services::scenes = &scenes;
        Config::resetInMemoryState();
    }
    void TearDown() override {
        Services::store = nullptr;
        Services::device = nullptr;
        Services::scenes = nullptr;
        Config::resetInMemoryState();
    }
    // Closes the store and opens the same file again, as a restart does.
    void reopenStore() {
        Services::store = nullptr;
        store.reset();
        StoreOpenResult r = openStoreOrExplain(dir.path());
        ASSERT_TRUE(r) << r.error;
        store = std::move(r.store);
        Services::store = store.get();
    }

    StoreTempDir dir;
    std::unique_ptr<SqliteStore> store;
    FakeDevice device;
    FakeSceneLoader scenes;
};

}  // namespace tw::test
