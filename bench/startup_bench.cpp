// Start-up of the program to the first paint of its main window: once with
// no card to find and once against korven-cardsim (which adds the
// connection's own 500 ms pause after closing the port). Prints milliseconds;
// run it with QT_QPA_PLATFORM=offscreen and KORVEN_TEST_BIN set to bin/.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/gui/FerrolinkApp.h"
#include "app/gui/MainFrame.h"
#include "app/gui/ModuleFactoryTable.h"
#include "cardsim/testkit/SimulatedCard.h"

namespace {

class FirstPaint final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted && qobject_cast<korven::gui::CMainFrame*>(watched))
            painted = true;
        return false;
    }
    bool painted = false;
};

class SilentBoxes final : public korven::gui::MessageBoxService {
public:
    korven::gui::BoxResult show(QWidget*, const QString&, const QString&, korven::gui::BoxButtons,
                                korven::gui::BoxIcon) override {
        return korven::gui::BoxResult::Ok;
    }
};

double startUpMs(const std::filesystem::path& folder) {
    FirstPaint filter;
    qApp->installEventFilter(&filter);
    QElapsedTimer clock;
    clock.start();
    korven::gui::AppOptions options;
    options.programPath = folder / "korven";
    options.lockFolder = folder;
    options.factories = korven::gui::linkedModuleFactories();
    options.boxes = std::make_unique<SilentBoxes>();
    korven::gui::CFerrolinkApp program(std::move(options));
    if (!program.initInstance())
        return -1;
    while (!filter.painted && clock.elapsed() < 10000)
        QApplication::processEvents();
    double ms = double(clock.nsecsElapsed()) / 1e6;
    qApp->removeEventFilter(&filter);
    program.exitInstance();
    return filter.painted ? ms : -1;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const int runs = 5;

    auto folder = std::filesystem::temp_directory_path() / ("korven-startup-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // No card: discovery finds nothing, the window paints at once.
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    for (int i = 0; i < runs; ++i)
        std::printf("startup_no_card_ms %.1f\n", startUpMs(folder));

    korven::cardsim::testkit::SimulatedCard card;
    if (!card.started()) {
        std::fprintf(stderr, "no simulated card: %s\n", card.error().c_str());
    } else {
        setenv("XDG_RUNTIME_DIR", card.runtimeFolder().c_str(), 1);
        for (int i = 0; i < runs; ++i)
            std::printf("startup_with_card_ms %.1f (includes the 500 ms close pause)\n", startUpMs(folder));
    }
    std::filesystem::remove_all(folder);
    return 0;
}
