// Connect time to the simulated card through the connection assembly the
// program and korvenctl share (core/CardConnection over the application
// core and the modules korvenctl loads), without the connection's own
// pauses (500 ms after each close, the retry pauses): what discovery,
// opening the port, the handshake and "AT" cost on a line paced at 115200
// baud.
//   connect_bench [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <thread>
#include <unistd.h>
#include <vector>

#include "cardhost/RegistryPortSource.h"
#include "cardhost/testkit/SimulatedCard.h"
#include "core/FactoryLookup.h"
#include "core/tests/QuietConnection.h"
#include "platform/ProgramPaths.h"

namespace {

using namespace korven;
using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    if (!std::getenv("KORVEN_TEST_BIN")) ::setenv("KORVEN_TEST_BIN", platform::programFolder().c_str(), 1);

    cardsim::testkit::CardOptions options;
    options.baud = 115200;
    cardsim::testkit::SimulatedCard card(options);
    if (!card.started()) {
        std::fprintf(stderr, "connect_bench: the simulated card did not start: %s\n", card.error().c_str());
        return 1;
    }
    ::setenv("XDG_RUNTIME_DIR", card.runtimeFolder().c_str(), 1);
    cardhost::addRegistryPortSource();  // discovery lists the simulated card, as korvenctl's does
    // A program folder of its own: an empty KORVEN.ini, its logs, its lock.
    const auto folder = card.folder() / "program";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "KORVEN.ini") << "";

    AppCoreOptions coreOptions;
    coreOptions.programPath = folder / AppCore::kApplicationName;
    coreOptions.lockFolder = folder;
    coreOptions.factories = findModuleFactories(platform::programFolder());
    test::QuietConnection quiet(coreOptions);
    if (quiet.core.startUp() != StartupResult::Ok) {
        std::fprintf(stderr, "connect_bench: the application core did not start (modules beside the bench?)\n");
        return 1;
    }
    CardConnection* connection = &quiet.connection();
    Clock::duration paused{};
    connection->logic().setSleeper([&](int ms) {
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        paused += Clock::now() - start;
    });

    std::vector<double> costs;
    double pausesMs = 0;
    for (int i = 0; i < rounds; ++i) {
        paused = {};
        const auto start = Clock::now();
        const bool connected = connection->connect();
        const auto took = Clock::now() - start;
        if (!connected) {
            std::fprintf(stderr, "connect_bench: round %d did not connect\n", i + 1);
            return 1;
        }
        costs.push_back(Ms(took - paused).count());
        pausesMs = Ms(paused).count();
        connection->logic().Toggle(0);
    }
    // Discovery's share: the exclusive-open probe of every listed port
    // (closing a real serial port may wait for its line to settle).
    std::vector<double> discovery;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        connection->enumerator().EnumPort(nullptr, nullptr, 1);
        discovery.push_back(Ms(Clock::now() - start).count());
    }
    const double mean = std::accumulate(costs.begin(), costs.end(), 0.0) / static_cast<double>(costs.size());
    std::printf("connect to korven-cardsim at 115200 baud through the shared connection, %d rounds\n", rounds);
    std::printf("  own pauses per connect: %.1f ms (not counted)\n", pausesMs);
    std::printf("  connect minus pauses:   min %.2f ms, median %.2f ms, mean %.2f ms, max %.2f ms\n",
                *std::min_element(costs.begin(), costs.end()), medianOf(costs), mean,
                *std::max_element(costs.begin(), costs.end()));
    std::printf("  of which discovery:     median %.2f ms (%zu ports probed)\n", medianOf(discovery),
                connection->enumerator().ports().size());

    quiet.core.exitInstance();
    return 0;
}
