/*
 * Turns the command line into an AppOptions, or into an exit code when the program should end.
 * parseAppOptions binds most flags straight to fields of the struct, so a flag that is not given
 * leaves the field's default in place. The size, the seed and the two reminder ids go through
 * local variables first and are copied over after the parse. The checks after the parse end with
 * code 2 at the first bad value or combination.
 */
#include "app/AppOptions.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>

#include "app/ServerChoice.h"

namespace tw {

// w and h are written only once both numbers have passed, so a failed call leaves the caller's
// values as they were.
bool parseSize(const std::string& text, int& w, int& h) {
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    try {
        size_t a = 0, b = 0;
        // stoi throws on a part without digits and on a number too large for int; the catch below
        // turns both into false.
        int ww = std::stoi(text.substr(0, x), &a);
        int hh = std::stoi(text.substr(x + 1), &b);
        // stoi stops at the first character it can't use, so a and b must equal the lengths of the
        // two parts. In "1280x720px" b is 3 while 5 characters follow the x, and the text is
        // refused.
        if (a != x || b != text.size() - x - 1) return false;
        if (ww < 16 || hh < 16 || ww > 16384 || hh > 16384) return false;
        w = ww;
        h = hh;
        return true;
    } catch (...) {
        return false;
    }
}

std::optional<int> parseAppOptions(int argc, char** argv, AppOptions& o) {
    CLI::App app{"Twinline: join pairs of equal pictures with at most three straight lines."};
    app.set_version_flag("--version", std::string("twinline ") + TWINLINE_VERSION);
    std::string size;
    bool windowed = false;
    uint64_t seed = 0;
    app.add_flag("--headless", o.headless, "Run without a window or sound device (fixed time step)");
    app.add_flag("--drive", o.drive,
                 "Read JSON commands on standard input, answer on standard output (with --headless)");
    app.add_option("--data-dir", o.dataDir,
                   "Folder of the saved game (default: $TWINLINE_DATA_DIR, then ~/.local/share/twinline)");
    auto* win = app.add_flag("--windowed", windowed, "Open in a window (the default)");
    auto* full = app.add_flag("--fullscreen", o.fullscreen, "Open full screen");
    // Giving both flags is a parse error, caught with the others below.
    win->excludes(full);
    app.add_option("--size", size, "Window or picture size in pixels, WIDTHxHEIGHT (default 1280x720)");
    app.add_option("--lang", o.lang,
                   "Language code: en, vi, kr, es, fr (default: stored choice, then the system's)");
    app.add_option("--scene", o.scene, "First scene (default Title)");
    app.add_option("--screenshot", o.screenshot, "Render off screen, write a PNG to this file and exit");
    app.add_option("--frames", o.frames, "Frames to run before --screenshot (default 30)")
        ->check(CLI::Range(0, 1000000));
    auto* seedOpt = app.add_option("--seed", seed, "Seed of the random source (default: random)");
    app.add_option("--quit-after-frames", o.quitAfterFrames,
                   "Close the window after this many frames (for measurements)")
        ->check(CLI::NonNegativeNumber);
    app.add_flag("--software-renderer", o.softwareRenderer, "Draw with SDL's software renderer");
    app.add_flag("-v,--verbose", o.verbose, "Log debug lines");
    app.add_option(
        "--server", o.server,
        "Game server: a base address (http://HOST:PORT/), \"local\" (started beside the game) or "
        "\"none\" (offline) (default: $TWINLINE_SERVER, then apiURL of settings.json, then local)");
    int showId = 0, openedId = 0;
    auto* showOpt =
        app.add_option("--show-notification", showId, "Show the pending reminder with this id and exit");
    auto* openedOpt = app.add_option("--opened-from-notification", openedId,
                                     "Start as opened from the reminder with this id");
    app.add_option("--notification-data", o.notificationData, "The data of that reminder")->needs(openedOpt);
    app.add_option("--write-icon", o.writeIcon, "Write the app icon as a PNG to this file and exit");
    app.add_option("--icon-size", o.iconSize, "Side of that icon in pixels (default 256)")
        ->check(CLI::Range(16, 1024));
    app.add_flag("--icon-full-bleed", o.iconFullBleed,
                 "Write the square icon, its picture inside the middle 80 % (maskable and touch icons)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version arrive here as exceptions too: exit prints their text and returns
        // 0, while a real error gives a nonzero code.
        return app.exit(e);
    }
    if (!size.empty() && !parseSize(size, o.width, o.height)) {
        std::cerr << "--size: expected WIDTHxHEIGHT, e.g. 1280x720, got '" << size << "'\n";
        return 2;
    }
    // The option itself tells whether it was given, so --seed 0 counts as a seed and a left-out
    // flag keeps the field empty. The two reminder ids below work the same way.
    if (*seedOpt) o.seed = seed;
    if (!o.server.empty() && normalizeServer(o.server).empty()) {
        std::cerr << "--server: expected an http:// or https:// address, \"local\" or \"none\", got '"
                  << o.server << "'\n";
        return 2;
    }
    if (*showOpt) o.showNotification = showId;
    if (*openedOpt) o.openedFromNotification = openedId;
    if (o.drive && !o.headless) {
        std::cerr << "--drive needs --headless\n";
        return 2;
    }
    // Just the exact value "1" counts, and it can only switch the software renderer on: any other
    // value leaves the flag's choice alone.
    if (const char* sw = std::getenv("TWINLINE_SOFTWARE_RENDERER"); sw && std::string(sw) == "1")
        o.softwareRenderer = true;
    return std::nullopt;
}

}  // namespace tw
