// Reading a card memory of 500 entries and a SIM of 250 through the
// phonebook component from korven-cardsim paced at 115200 baud, against the
// wire time of the bytes the card sent (10 bits a byte; the card paces only
// its own output). Start-up and the connection's pauses are not in it:
// scripts/bench.sh times the whole "korvenctl phonebook list" for that.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/BenchCards.h"
#include "bench/CountingPort.h"
#include "cardhost/testkit/SimulatedCard.h"
#include "contracts/IPhonebook.h"
#include "contracts/StorageLocation.h"
#include "platform/ProgramPaths.h"

using namespace korven;

namespace {

constexpr int kBaud = 115200;

nlohmann::json cardState() {
    nlohmann::json state = bench::phonebookState();
    state["card"] = {{"mmiText", "ver2,01"}};
    return state;
}

} // namespace

int main() {
    if (!std::getenv("KORVEN_TEST_BIN")) setenv("KORVEN_TEST_BIN", platform::programFolder().c_str(), 1);
    cardsim::testkit::CardOptions options;
    options.state = cardState();
    options.baud = kBaud;
    options.registerForDiscovery = false;
    cardsim::testkit::SimulatedCard card(options);
    if (!card.started()) {
        std::fprintf(stderr, "phonebook_read_bench: %s\n", card.error().c_str());
        return 1;
    }
    IPhonebook* pb = nullptr;
    IPort* raw = bench::openRealPort(card.devicePath(), kBaud);
    if (!raw || !CreatePB(&pb)) return 1;
    bench::CountingPort port(raw);
    int version = 2;
    pb->setPort(&port);
    pb->setOption(kOptionMmiVersion, &version);

    std::printf("%-14s %8s %10s %12s %12s %7s\n", "storage", "entries", "bytes", "wire ms", "measured ms", "ratio");
    double totalWire = 0, totalMeasured = 0;
    for (const auto& [name, location] : {std::pair{"card memory", int(kStoragePhoneMemory)}, std::pair{"SIM1", int(kStorageSim1)}}) {
        port.reset();
        int used = 0, capacity = 0;
        const auto start = std::chrono::steady_clock::now();
        const bool ok = pb->selectStorage(location) && pb->read(&used, &capacity, 1);
        const double measured =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // The card paces only what it sends; the host's commands cost no line time here.
        const long long bytes = port.received;
        const double wire = bytes * 10.0 * 1000.0 / kBaud;
        totalWire += wire;
        totalMeasured += measured;
        std::printf("%-14s %8d %10lld %12.1f %12.1f %7.3f%s\n", name, used, bytes, wire, measured, measured / wire,
                    ok ? "" : "  (read failed)");
    }
    std::printf("%-14s %8s %10s %12.1f %12.1f %7.3f  (goal: at most 1.05)\n", "both", "", "", totalWire, totalMeasured,
                totalMeasured / totalWire);

    // The same ranged read written by hand: how fast the card's line itself
    // delivers, so the component's own share shows.
    port.reset();
    const std::string command = "AT##MMI70=1,500\r\n";
    const auto start = std::chrono::steady_clock::now();
    port.write(command.data(), static_cast<int>(command.size()), 0);
    std::string reply;
    char buffer[4096];
    while (reply.find("\r\nOK\r\n") == std::string::npos) {
        int n = 0;
        if (!port.read(buffer, sizeof buffer, &n, 3000) || n == 0) break;
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    const double measured = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double wire = static_cast<double>(port.received) * 10.0 * 1000.0 / kBaud;
    std::printf("%-14s %8s %10lld %12.1f %12.1f %7.3f  (the line alone, no component)\n", "raw MMI70", "",
                port.received, wire, measured, measured / wire);
    pb->release();
    raw->close();
    raw->release();
    return 0;
}
