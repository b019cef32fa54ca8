// Connect time to the simulated card without the connection's own pauses
// (500 ms after each close, the retry pauses): what discovery, opening the
// port, the handshake and "AT" cost on a line paced at 115200 baud.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <thread>
#include <unistd.h>
#include <vector>

#include "contracts/IAtorix.h"
#include "cardsim/testkit/SimulatedCard.h"
#include "link/ConnectLogic.h"
#include "platform/MessageHandlers.h"
#include "platform/PollEventLoop.h"
#include "platform/ProgramPaths.h"

namespace {

using namespace korven;
using Clock = std::chrono::steady_clock;

struct QuietFrame final : link::ConnectFrame {
    platform::MessageTarget* target = nullptr;
    void setPaneText(int, std::u16string_view, std::uint32_t) override {}
    void setTrayIcon(int) override {}
    void resetAfterDeviceLoss(int) override {}
    void setServiceEnabled(int) override {}
    void showConnectionView() override {}
    void requestInfoWindowClose() override {}
    void showMessage(std::u16string_view) override {}
    platform::MessageTarget* portDataTarget() override { return target; }
};

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    if (!std::getenv("KORVEN_TEST_BIN")) ::setenv("KORVEN_TEST_BIN", platform::programFolder().c_str(), 1);

    platform::PollEventLoop loop;
    platform::installEventLoop(&loop);
    platform::MessageHandlers target(loop);

    cardsim::testkit::CardOptions options;
    options.baud = 115200;
    cardsim::testkit::SimulatedCard card(options);
    if (!card.started()) {
        std::fprintf(stderr, "connect_bench: the simulated card did not start: %s\n", card.error().c_str());
        return 1;
    }
    ::setenv("XDG_RUNTIME_DIR", card.runtimeFolder().c_str(), 1);

    IPort* port = nullptr;
    IAtorix* router = nullptr;
    if (!CreatePort(&port, 1) || !CreateAtorix(&router)) {
        std::fprintf(stderr, "connect_bench: no port or router\n");
        return 1;
    }
    const auto ini = std::filesystem::temp_directory_path() / ("korven-connect-bench-" + std::to_string(::getpid()) + ".ini");
    std::ofstream(ini) << "";

    std::array<PortAttr, 5> records{};
    link::DeviceState state;
    link::AppLink app;
    app.iniPath = ini;
    app.records = {&records[0], &records[1], &records[2], &records[3], &records[4]};
    app.state = &state;
    app.modules.mainPort = port;
    app.modules.hasRouter = true;
    app.modules.routerSetPort = [&](IPort* p, int second) { router->setPort(p, second); };
    app.modules.routerSetNotification = [&](platform::MessageTarget* t, int a, int b, unsigned m) {
        router->setNotification(t, a, b, m);
    };
    app.modules.routerStop = [&] { router->stop(); };

    link::CMmiHandshake handshake;
    link::CPortEnumerator enumerator;
    link::CConnectLogic logic(app, handshake, enumerator, nullptr);
    QuietFrame frame;
    frame.target = &target;
    logic.setFrame(&frame);
    Clock::duration paused{};
    logic.setSleeper([&](int ms) {
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        paused += Clock::now() - start;
    });

    std::vector<double> costs;
    double pausesMs = 0;
    for (int i = 0; i < rounds; ++i) {
        paused = {};
        const auto start = Clock::now();
        logic.Connect();
        const auto took = Clock::now() - start;
        if (!state.connected) {
            std::fprintf(stderr, "connect_bench: round %d did not connect\n", i + 1);
            return 1;
        }
        using Ms = std::chrono::duration<double, std::milli>;
        costs.push_back(Ms(took - paused).count());
        pausesMs = Ms(paused).count();
        logic.Toggle(0);
    }
    // Discovery's share: the exclusive-open probe of every listed port
    // (closing a real serial port may wait for its line to settle).
    std::vector<double> discovery;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        enumerator.EnumPort(nullptr, nullptr, 1);
        discovery.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(discovery.begin(), discovery.end());
    std::sort(costs.begin(), costs.end());
    const double mean = std::accumulate(costs.begin(), costs.end(), 0.0) / static_cast<double>(costs.size());
    std::printf("connect to korven-cardsim at 115200 baud, %d rounds\n", rounds);
    std::printf("  own pauses per connect: %.1f ms (not counted)\n", pausesMs);
    std::printf("  connect minus pauses:   min %.2f ms, median %.2f ms, mean %.2f ms, max %.2f ms\n", costs.front(),
                costs[costs.size() / 2], mean, costs.back());
    std::printf("  of which discovery:     median %.2f ms (%zu ports probed)\n", discovery[discovery.size() / 2],
                enumerator.ports().size());

    port->stopNotification();
    port->close();
    port->release();
    router->release();
    platform::installEventLoop(nullptr);
    std::filesystem::remove(ini);
    return 0;
}
