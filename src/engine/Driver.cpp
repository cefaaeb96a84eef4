/*
 * Keeps the functions that game modules register for the driver in one store and hands them back
 * by reference.
 */
#include "engine/Driver.h"

namespace tw {

namespace {
struct Hooks {
    std::map<std::string, Driver::StateProvider> state;
    std::map<std::string, Driver::Command> commands;
    Driver::CellLocator cells;
    Driver::TextSource text;
};
// Built on first use, so a static initialiser in another source file can register before this
// file's own statics would exist.
Hooks& hooks() {
    static Hooks h;
    return h;
}
}  // namespace

void Driver::addStateProvider(const std::string& field, StateProvider fn) {
    // Registering a field again replaces its earlier provider.
    hooks().state[field] = std::move(fn);
}
void Driver::addCommand(const std::string& name, Command fn) { hooks().commands[name] = std::move(fn); }
void Driver::setCellLocator(CellLocator fn) { hooks().cells = std::move(fn); }
void Driver::setTextSource(TextSource fn) { hooks().text = std::move(fn); }
const std::map<std::string, Driver::StateProvider>& Driver::stateProviders() { return hooks().state; }
const std::map<std::string, Driver::Command>& Driver::commands() { return hooks().commands; }
const Driver::CellLocator& Driver::cellLocator() { return hooks().cells; }
const Driver::TextSource& Driver::textSource() { return hooks().text; }

}  // namespace tw
