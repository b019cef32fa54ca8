// Start-up of the program to the first paint of its main window, process
// launch included, against a bare Qt window launched the same way, in
// turns: once with no card to find and once against korven-cardsim (which
// adds the connection's own 500 ms pause after closing the port). Run it
// with KORVEN_TEST_BIN set to bin/. Argument: rounds.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>

#include <QWidget>
#include <sys/wait.h>
#include <unistd.h>

#include "app/gui/FerrolinkApp.h"
#include "app/gui/MainFrame.h"
#include "app/gui/ModuleFactoryTable.h"
#include "bench/SideBySide.h"
#include "cardhost/testkit/SimulatedCard.h"

namespace {

// The first paint of a top-level window: the main frame, or the bare one.
class FirstPaint final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || painted) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        painted = anyWindow ? widget && widget->isWindow() : qobject_cast<korven::gui::CMainFrame*>(watched) != nullptr;
        // Said at the paint itself: what start-up does after it is not first paint.
        if (painted) {
            std::printf("painted\n");
            std::fflush(stdout);
        }
        return false;
    }
    bool anyWindow = false;
    bool painted = false;
};

class SilentBoxes final : public korven::gui::MessageBoxService {
public:
    korven::gui::BoxResult show(QWidget*, const QString&, const QString&, korven::gui::BoxButtons,
                                korven::gui::BoxIcon) override {
        return korven::gui::BoxResult::Ok;
    }
};

// In the child: the program (or a bare window) up to its first paint, then
// one line on stdout for the parent's clock.
int childMain(int argc, char** argv, bool bare) {
    QApplication app(argc, argv);
    FirstPaint filter;
    filter.anyWindow = bare;
    app.installEventFilter(&filter);
    QElapsedTimer clock;
    clock.start();
    if (bare) {
        QWidget window;
        window.resize(640, 480);
        window.show();
        while (!filter.painted && clock.elapsed() < 10000) QApplication::processEvents();
        return 0;
    }
    const std::filesystem::path folder = std::getenv("KORVEN_BENCH_FOLDER");
    korven::gui::AppOptions options;
    options.programPath = folder / "korven";
    options.lockFolder = folder;
    options.factories = korven::gui::linkedModuleFactories();
    options.boxes = std::make_unique<SilentBoxes>();
    korven::gui::CFerrolinkApp program(std::move(options));
    if (!program.initInstance()) return 1;
    while (!filter.painted && clock.elapsed() < 10000) QApplication::processEvents();
    if (!filter.painted) std::printf("no paint\n");
    std::fflush(stdout);
    program.exitInstance();
    return 0;
}

// Seconds from fork to the child's line: process launch, libraries, Qt and
// the program's start-up up to the first paint.
double launchToPaint(const char* role) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::execl("/proc/self/exe", "startup_bench", "--child", role, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    char line[16] = {};
    const bool painted = ::read(fds[0], line, sizeof line - 1) > 0 && std::string_view(line).starts_with("painted");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::close(fds[0]);
    ::waitpid(pid, nullptr, 0);
    return painted ? seconds : -1;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc == 3 && std::string_view(argv[1]) == "--child")
        return childMain(1, argv, std::string_view(argv[2]) == "bare");
    const int rounds = argc > 1 ? std::atoi(argv[1]) : korven::bench::kMinRounds;

    auto folder = std::filesystem::temp_directory_path() / ("korven-startup-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // It stands in for the user's runtime folder, which only its owner may enter.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    setenv("KORVEN_BENCH_FOLDER", folder.c_str(), 1);
    // No card: discovery finds nothing, the window paints at once.
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    const auto bare = [] { return launchToPaint("bare"); };
    korven::bench::printRow("start-up, no card", "korven to first paint", "bare Qt window",
                            korven::bench::alternate(
                                rounds, [] { return launchToPaint("korven"); }, bare));

    korven::cardsim::testkit::SimulatedCard card;
    if (!card.started()) {
        std::fprintf(stderr, "no simulated card: %s\n", card.error().c_str());
    } else {
        setenv("XDG_RUNTIME_DIR", card.runtimeFolder().c_str(), 1);
        // Includes the connection's 500 ms pause after closing the port.
        korven::bench::printRow("start-up, card", "korven to first paint", "bare Qt window",
                                korven::bench::alternate(
                                    rounds, [] { return launchToPaint("korven"); }, bare));
    }
    std::filesystem::remove_all(folder);
    return 0;
}
