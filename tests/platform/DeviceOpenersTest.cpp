/*
 * Checks what the desktop device does with the processes it starts to open links. Small shell
 * scripts that exit at once with a chosen status take the place of a browser; one test then looks
 * through /proc for zombies, the other reads the captured log.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "lang/LangTestSupport.h"
#include "platform/device/DesktopDevice.h"

using twtest::TempDir;

namespace {

std::string makeOpener(const TempDir& dir, const std::string& name, int exitCode) {
    auto script = dir.path / name;
    twtest::writeFile(script, "#!/bin/sh\nexit " + std::to_string(exitCode) + "\n");
    chmod(script.c_str(), 0755);
    return script.string();
}

// Children of this process that have exited but were never reaped.
int zombieChildren() {
    int zombies = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        // Entries that are not processes, and processes that end during the walk, have no status
        // file to open; the loop below then reads no lines and `child` stays false.
        std::ifstream status(entry.path() / "status");
        std::string line, state;
        bool child = false;
        while (std::getline(status, line)) {
            if (line.rfind("State:", 0) == 0) state = line;
            if (line.rfind("PPid:", 0) == 0) child = std::stoi(line.substr(5)) == getpid();
        }
        if (child && state.find('Z') != std::string::npos) ++zombies;
    }
    return zombies;
}

}  // namespace

TEST(DeviceOpeners, FinishedOpenersAreReapedWithoutAnotherLink) {
    TempDir dir;
    tw::DesktopDevice device(dir.str(), makeOpener(dir, "opener", 0));
    for (int i = 0; i < 3; ++i) device.openUrl("https://example.com/" + std::to_string(i));
    // No further call into the device: the openers must still not linger as zombies.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The scripts end and are reaped at their own pace, so this polls for up to five seconds and
    // leaves as soon as no zombie remains.
    while (zombieChildren() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(zombieChildren(), 0);
    device.waitForOpeners();
}

TEST(DeviceOpeners, AnOpenerThatFailsIsLogged) {
    TempDir dir;
    twtest::LogCapture log;
    {
        tw::DesktopDevice device(dir.str(), makeOpener(dir, "nobrowser", 3));
        device.openUrl("https://example.com/rate");
        // The exit status is known only once the script has ended, so the log must not be read
        // before this wait.
        device.waitForOpeners();
    }
    EXPECT_NE(log.text().find("failed with status 3"), std::string::npos) << log.text();
}
