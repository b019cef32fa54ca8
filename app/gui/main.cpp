// korven: the main window on the simulated or real card.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/gui/FerrolinkApp.h"
#include "app/gui/ModuleFactoryTable.h"
#include "app/gui/SignalQuit.h"
#include "cardhost/RegistryPortSource.h"
#include "platform/ProgramPaths.h"

namespace {

bool haveDisplay() {
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char** argv) {
    if (!haveDisplay()) {
        std::fprintf(stderr,
                     "korven: no display (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are unset).\n"
                     "Run it under a desktop session or xvfb-run, or use the console front end:\n"
                     "  korvenctl status     # find and check the card\n"
                     "  korvenctl monitor    # follow what the card reports\n"
                     "  korvenctl --help\n");
        return 2;
    }
    QApplication app(argc, argv);
    // The simulated card is the program's embedded default: discovery lists it.
    korven::cardhost::addRegistryPortSource();

    korven::gui::AppOptions options;
    options.programPath = korven::platform::programPath();
    options.factories = korven::gui::linkedModuleFactories();
    korven::gui::CFerrolinkApp program(std::move(options));
    if (!program.initInstance())
        return 1;
    // Closing the main window (after its rules) ends the program; minimising
    // to the tray only hides it. A signal (kill, Ctrl+C, logout) ends it
    // without questions within a second.
    int code = 0;
    {
        korven::gui::SignalQuit quitOnSignals(program, std::chrono::milliseconds(900));
        code = app.exec();
        program.exitInstance();
    }
    return code;
}
