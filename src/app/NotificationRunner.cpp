/*
 * Holds two short jobs that run without the game: showing one stored reminder, and writing the app
 * icon as a PNG. A reminder is read, its file deleted, and the notice shown; when the player
 * activates it, a running game receives it through InstanceSocket, or else this process becomes
 * the game. A notice that cannot be shown still exits with 0.
 */
#include <spdlog/spdlog.h>

#include <chrono>
#include <iostream>

#include "app/InstanceSocket.h"
#include "app/Runners.h"
#include "platform/notify/AppIconFile.h"
#include "platform/notify/ChildProcess.h"
#include "platform/notify/DesktopNotifier.h"
#include "platform/notify/ReminderFile.h"
#include "platform/resources/ResourceLibrary.h"

namespace tw {

namespace {
// How long a shown reminder waits for the player before its process lets go.
constexpr std::chrono::hours kWaitForPlayer{24};
}  // namespace

int runShowNotification(const AppOptions& o) {
    // The caller must have set showNotification; it is read without a check.
    const int id = *o.showNotification;
    std::filesystem::path dir = reminderDir();
    std::string error;
    auto reminder = readReminderFile(dir, id, error);
    if (!reminder) {
        spdlog::warn("reminder {}: {}", id, error);
        return 1;
    }
    // Shown once: a timer that somehow fires again finds nothing.
    std::error_code ec;
    std::filesystem::remove(reminderPath(dir, id), ec);

    DesktopNotice notice;
    notice.title = reminder->title;
    notice.message = reminder->message;
    // The icon is drawn once, here rather than at the game's start, which it would slow.
    std::filesystem::path icon = notificationIconPath();
    if (!icon.empty() && !std::filesystem::exists(icon, ec)) {
        ResourceLibrary library(assetDir());
        if (!writeAppIconPng(library, icon, 256, error)) spdlog::info("notification icon: {}", error);
    }
    // Checked again because the drawing above may have failed, which is not fatal: the notice then
    // carries the name "twinline" in place of a path.
    notice.icon = (!icon.empty() && std::filesystem::exists(icon, ec)) ? icon.string() : "twinline";
    NoticeOutcome outcome = showDesktopNotice(notice, kWaitForPlayer, error);
    if (outcome == NoticeOutcome::Unavailable) {
        spdlog::info("reminder {} not shown: {}", id, error);
        return 0;
    }
    if (outcome != NoticeOutcome::Activated) return 0;

    OpenedNotification opened{id, reminder->data};
    std::string why;
    // An unusable runtime folder and a failed handover both fall through to starting the game.
    if (auto path = InstanceSocket::defaultPath(why); path && InstanceSocket::handTo(*path, opened, why))
        return 0;
    std::vector<std::string> argv = {selfExecutable(), "--opened-from-notification", std::to_string(id),
                                     "--notification-data", reminder->data};
    // An empty folder adds no flag and leaves the new process to its default choice.
    if (!reminder->dataDir.empty()) {
        argv.push_back("--data-dir");
        argv.push_back(reminder->dataDir);
    }
    spdlog::info("reminder {} activated: starting the game", id);
    // A successful exec replaces this process, so the lines below run only when it failed.
    error = execProgram(argv);
    spdlog::error("reminder {}: {}", id, error);
    return 1;
}

int runWriteIcon(const AppOptions& o) {
    ResourceLibrary library(assetDir());
    std::string error;
    if (!writeAppIconPng(library, o.writeIcon, o.iconSize, error, o.iconFullBleed)) {
        std::cerr << "twinline: " << error << "\n";
        return 1;
    }
    return 0;
}

}  // namespace tw
