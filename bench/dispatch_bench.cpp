// Unsolicited results through the program's own path: the program started
// offscreen and connected to korven-cardsim, each chunk handed to its main
// window as the port hands it (message 1226), so the dispatcher runs with
// the SMS library attached and the status model feeding the window, and
// the window's events run after each chunk as they would between reads.
// Against the dispatcher alone, with a frame that only counts, in turns.
//   - a storm of 10,000 chunks: registration, signal, operator, mode, a call
//     ringing and ending, status reports the SMS library decodes;
//   - delivered messages: the SMS library decodes each, the program raises
//     its notice and asks the card how full its storage is.
// Arguments: rounds.
#include <QApplication>
#include <QElapsedTimer>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/gui/FerrolinkApp.h"
#include "app/gui/MainFrame.h"
#include "app/gui/ModuleFactoryTable.h"
#include "bench/SideBySide.h"
#include "cardsim/families/SmsCardPdu.h"
#include "cardhost/testkit/SimulatedCard.h"
#include "dispatch/UnsolicitedDispatcher.h"
#include "notify/RecordingNotifier.h"
#include "platform/Messages.h"
#include "status/StatusModel.h"

namespace {

using namespace korven;

// Counts what a window would draw, so nothing is optimised away.
class CountingFrame final : public dispatch::IDispatchFrame {
public:
    status::StatusModel* model = nullptr;
    long calls = 0;
    int tray = 158;
    void setPaneText(int, std::u16string_view text, status::Colour) override { calls += 1 + long(text.size()); }
    void setSignalIcon(int icon) override { calls += icon; }
    void setSyncEnabled(int enabled) override { calls += enabled; }
    int trayIcon() override { return tray; }
    void setTrayIcon(int icon) override { tray = icon; }
    void startTimer(unsigned, int) override { ++calls; }
    void killTimer(unsigned) override { ++calls; }
    void messageBox(std::u16string_view) override { ++calls; }
    bool infoWindowExists() override { return false; }
    bool infoWindowHidden() override { return false; }
    void sendCommand(unsigned) override { ++calls; }
    void sendInfoWindowCommand(unsigned) override { ++calls; }
    void updateAllViews(unsigned hint, const status::HintText& text) override { model->onUpdate(hint, &text); }
};

class SilentBoxes final : public gui::MessageBoxService {
public:
    gui::BoxResult show(QWidget*, const QString&, const QString&, gui::BoxButtons, gui::BoxIcon) override {
        return gui::BoxResult::Ok;
    }
};

// A PDU as the card sends it unasked: "+CMT: ,<length>" or "+CDS: <length>", then the PDU.
std::string withPdu(const std::string& header, const std::string& pdu) {
    return "\r\n" + header + std::to_string(cardsim::sms::tpduLength(pdu)) + "\r\n" + pdu + "\r\n";
}

// What a card sends while it registers, measures and rings.
const std::array<std::string, 10> kStorm = {
    "\r\n^SYSINFO:2,3,0,15,1\r\n",
    "\r\n+CSQ: 150,99\r\n",
    "\r\n+CREG: 1,\"00C3\",\"0010\",2\r\n",
    "\r\n+COPS: 0,2,\"46000\",2\r\n\r\nOK\r\n",
    "\r\n^MODE:15,8\r\n",
    "\r\nRING\r\n\r\n+CLIP: \"13800138000\",129\r\n",
    "\r\nNO CARRIER\r\n",
    "\r\n+SIND: 11\r\n",
    "\r\n^SYSINFO:2,3,0,3,1,0,2\r\n\r\n+CSQ: 20,99\r\n",
    withPdu("+CDS: ", cardsim::sms::statusReportPdu("+8613800250500", "+8613912345678", 7, "260116123450", 0)),
};
constexpr int kStormChunks = 10000;
constexpr int kDeliveries = 20;

std::string deliveredChunk(int i) {
    return withPdu("+CMT: ,", cardsim::sms::deliverPdu(
                                  "+8613800250500", "+8613912345678",
                                  u"Delivered message " + std::u16string(1, char16_t(u'A' + i % 26)), "260116123450"));
}

std::vector<std::string> makeChunks(int count, const std::function<std::string(int)>& chunk) {
    std::vector<std::string> chunks;
    chunks.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) chunks.push_back(chunk(i));
    return chunks;
}

// Seconds to hand every chunk to the main window, its events run after each.
double throughProgram(gui::CMainFrame& frame, int count, const std::function<std::string(int)>& chunk) {
    const std::vector<std::string> chunks = makeChunks(count, chunk);
    return bench::timed([&] {
        for (const std::string& c : chunks) {
            frame.portDataTarget()->send(platform::kMsgPortData, reinterpret_cast<std::uintptr_t>(c.data()),
                                         std::intptr_t(c.size()));
            QApplication::processEvents();
        }
    });
}

double throughDispatcherAlone(int count, const std::function<std::string(int)>& chunk) {
    CountingFrame frame;
    status::StatusModel model(frame);
    frame.model = &model;
    dispatch::UnsolicitedDispatcher dispatcher(frame, &model, nullptr, [] { return 0; });
    const std::vector<std::string> chunks = makeChunks(count, chunk);
    const double s = bench::timed([&] {
        for (const std::string& c : chunks) dispatcher.onPortData(c.data(), c.size());
    });
    // Kept, so the work is not optimised away (a delivered message reaches
    // no receiver here: the SMS library is the program's).
    static volatile long sink = 0;
    sink = sink + frame.calls;
    return s;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : bench::kMinRounds;
    cardsim::testkit::SimulatedCard card;
    if (!card.started()) {
        std::fprintf(stderr, "dispatch_bench: no simulated card: %s\n", card.error().c_str());
        return 1;
    }
    setenv("XDG_RUNTIME_DIR", card.runtimeFolder().c_str(), 1);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    const std::filesystem::path folder = card.folder() / "program";
    std::filesystem::create_directories(folder);

    gui::AppOptions options;
    options.programPath = folder / "korven";
    options.lockFolder = folder;
    options.factories = gui::linkedModuleFactories();
    options.boxes = std::make_unique<SilentBoxes>();
    auto notices = std::make_unique<notify::RecordingNotifier>();
    notify::RecordingNotifier* shown = notices.get();
    options.notifier = std::move(notices);
    gui::CFerrolinkApp program(std::move(options));
    if (!program.initInstance()) return 1;
    QElapsedTimer clock;
    clock.start();
    while (!program.core().device().connected && clock.elapsed() < 20000) QApplication::processEvents();
    if (!program.core().device().connected) {
        std::fprintf(stderr, "dispatch_bench: the program did not connect to the simulated card\n");
        return 1;
    }
    gui::CMainFrame& frame = *program.mainFrame();

    const auto storm = [](int i) { return kStorm[std::size_t(i) % kStorm.size()]; };
    bench::printRow("dispatch storm 10000", "program, offscreen", "dispatcher alone",
                    bench::alternate(
                        rounds, [&] { return throughProgram(frame, kStormChunks, storm); },
                        [&] { return throughDispatcherAlone(kStormChunks, storm); }));
    const std::size_t before = shown->shown.size();
    bench::printRow("dispatch 20 delivered SMS", "program, offscreen", "dispatcher alone",
                    bench::alternate(
                        rounds, [&] { return throughProgram(frame, kDeliveries, deliveredChunk); },
                        [&] { return throughDispatcherAlone(kDeliveries, deliveredChunk); }));
    // The program's path really decoded them: each raised its notice.
    if (shown->shown.size() - before < std::size_t(kDeliveries)) {
        std::fprintf(stderr, "dispatch_bench: the delivered messages raised %zu notices\n",
                     shown->shown.size() - before);
        return 1;
    }
    program.exitInstance();
    return 0;
}
