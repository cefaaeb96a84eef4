/*
 * Turns the command line into one run: the first mode that matches, among notification, icon,
 * driver, screenshot and window, decides the exit code.
 */
#include <iostream>

#include "app/AppOptions.h"
#include "app/Logging.h"
#include "app/Runners.h"

int main(int argc, char** argv) {
    tw::markProcessStart();
    tw::AppOptions options;
    // A returned code means the run ends here, before logging is set up.
    if (auto code = tw::parseAppOptions(argc, argv, options)) return *code;
    tw::setupLogging(options.verbose);
    if (options.showNotification) return tw::runShowNotification(options);
    if (!options.writeIcon.empty()) return tw::runWriteIcon(options);
    if (options.drive) return tw::runDriver(options, std::cin, std::cout);
    if (!options.screenshot.empty()) return tw::runScreenshot(options);
    if (options.headless) {
        std::cerr << "twinline: --headless needs --drive or --screenshot\n";
        return 2;
    }
    return tw::runWindowed(options);
}
