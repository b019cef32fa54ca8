// How smoothly the information window keeps drawing while the card works:
// the longest gap between two painted frames of the window while the
// phonebook loads (500 card-memory + 250 SIM entries) at 115200 and at 9600
// baud, and while a storm of 10,000 unsolicited results arrives. The window
// asks for a frame every 4 ms, as an animation would; every frame it gets
// is counted. Offscreen, optimised build; prints min and median of rounds.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/gui/FerrolinkApp.h"
#include "app/gui/InfoWindow.h"
#include "app/gui/ModuleFactoryTable.h"
#include "app/gui/docview/CommandRouter.h"
#include "bench/BenchCards.h"
#include "bench/SideBySide.h"
#include "browser/SMSDoc.h"
#include "browser/SMSFrame.h"
#include "cardhost/testkit/SimulatedCard.h"
#include "dispatch/UnsolicitedDispatcher.h"
#include "resources/MenuData.h"
#include "store/InfoStore.h"

using namespace korven;

namespace {

class SilentBoxes final : public gui::MessageBoxService {
public:
    gui::BoxResult show(QWidget*, const QString&, const QString&, gui::BoxButtons, gui::BoxIcon) override {
        return gui::BoxResult::Ok;
    }
};

// The longest time between two paints of the watched window.
class FrameGaps final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            const qint64 now = clock.nsecsElapsed();
            if (last >= 0) longest = std::max(longest, now - last);
            last = now;
        }
        return false;
    }
    void restart() {
        clock.restart();
        last = -1;
        longest = 0;
    }
    double longestMs() const { return double(longest) / 1e6; }
    QElapsedTimer clock;
    qint64 last = -1, longest = 0;
};

bool runUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int rounds = std::max(argc > 1 ? std::atoi(argv[1]) : bench::kMinRounds, bench::kMinRounds);
    cardsim::testkit::CardOptions options;
    options.state = bench::phonebookState();
    cardsim::testkit::SimulatedCard card(options);
    if (!card.started()) {
        std::fprintf(stderr, "frame_gap_bench: no simulated card: %s\n", card.error().c_str());
        return 1;
    }
    setenv("XDG_RUNTIME_DIR", card.runtimeFolder().c_str(), 1);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    const std::filesystem::path folder = card.folder() / "program";
    std::filesystem::create_directories(folder);
    gui::AppOptions appOptions;
    appOptions.programPath = folder / "korven";
    appOptions.lockFolder = folder;
    appOptions.factories = gui::linkedModuleFactories();
    appOptions.boxes = std::make_unique<SilentBoxes>();
    gui::CFerrolinkApp program(std::move(appOptions));
    if (!program.initInstance()) return 1;
    if (!runUntil([&] { return program.core().device().connected != 0; }, 20000) ||
        !program.commands().execute(resources::kCmdInfoSync)) {
        std::fprintf(stderr, "frame_gap_bench: the program did not connect or open its window\n");
        return 1;
    }
    auto* host = static_cast<gui::CInfoWindow*>(program.infoWindowHost());
    browser::CSMSFrame* frame = host->frame();
    frame->resize(900, 500);
    frame->show();
    FrameGaps gaps;
    frame->installEventFilter(&gaps);
    QTimer animation;
    QObject::connect(&animation, &QTimer::timeout, frame, [frame] { frame->update(); });
    animation.start(4);
    browser::CSMSDoc& doc = frame->document();

    const auto loadAt = [&](int baud) {
        card.ctl({"baud", std::to_string(baud)});
        runUntil([] { return false; }, 100);
        gaps.restart();
        // As the program itself sends it: whatever the tree shows.
        doc.commands().dispatch(resources::kCmdLoadPhonebook);
        QApplication::processEvents();
        runUntil([&] { return doc.operations().idle(); }, 600000);
        if (doc.store().entryCount() < 750) std::fprintf(stderr, "frame_gap_bench: the load brought %d entries\n", doc.store().entryCount());
        return gaps.longestMs();
    };
    const auto storm = [&] {
        card.ctl({"baud", "115200"});
        std::string bytes;
        for (int i = 0; i < 10000; ++i) bytes += i % 2 ? "\r\n+CSQ: 20,99\r\n" : "\r\n+CREG: 1,\"00C3\",\"0010\",2\r\n";
        gaps.restart();
        card.send(bytes);
        // Until the card's last line has been read and shown (the storm
        // takes its wire time at 115200 baud, about 2 s).
        runUntil([] { return false; }, 3500);
        return gaps.longestMs();
    };

    struct Row {
        const char* name;
        std::function<double()> measure;
        std::vector<double> ms;
    };
    std::vector<Row> rows = {{"load 750 entries at 115200", [&] { return loadAt(115200); }, {}},
                             {"load 750 entries at 9600", [&] { return loadAt(9600); }, {}},
                             {"storm of 10000 results", storm, {}}};
    // In turns, so that what the machine does meanwhile falls on every row.
    for (int r = 0; r < rounds; ++r)
        for (Row& row : rows) row.ms.push_back(row.measure());
    std::printf("%-32s %12s %12s   (longest gap between two frames, goal <= 16 ms)\n", "frame gap", "min ms",
                "median ms");
    for (const Row& row : rows)
        std::printf("%-32s %12.1f %12.1f\n", row.name, bench::minOf(row.ms), bench::medianOf(row.ms));
    program.exitInstance();
    return 0;
}
