// What a user waits for: korvenctl phonebook list --storage sm1 (250
// entries) and korvenctl sms list (30 messages) against korven-cardsim
// paced at 115200 baud, against the wire time of the bytes those reads move
// (10 bits a byte, both ways). The bytes are counted by running the same
// exchanges in-process through a counting port (handshake, check, the
// re-initialisation, storage selection, the read); korvenctl sends at
// least these, so the ratio is if anything too high.
// Runs are interleaved; min and median are reported.
// Goal: median <= 1.05 x wire time + 60 ms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cardsim/families/SmsCardPdu.h"
#include "bench/CountingPort.h"
#include "cardhost/testkit/SimulatedCard.h"
#include "contracts/IPhonebook.h"
#include "contracts/StorageLocation.h"
#include "link/MmiHandshake.h"
#include "link/exchange/CardExchange.h"
#include "platform/ProgramPaths.h"
#include "contracts/ISms.h"

using namespace korven;

namespace {

constexpr int kBaud = 115200;
constexpr int kRounds = 7;

nlohmann::json cardState() {
    nlohmann::json sim = nlohmann::json::array(), messages = nlohmann::json::array();
    for (int i = 1; i <= 250; ++i)
        sim.push_back({{"index", i}, {"name", "SIM 号码 " + std::to_string(i)}, {"number", "137" + std::to_string(10000000 + i)}});
    for (int i = 1; i <= 30; ++i)
        messages.push_back({{"index", i},
                            {"status", 1},
                            {"pdu", cardsim::sms::deliverPdu("+8613800250500", "+8613912345678",
                                                             u"Message number " + std::u16string(1, u'A' + i % 26),
                                                             "230115123450")}});
    return {{"card", {{"mmiText", "ver2,01"}}},
            {"sms", {{"storages", {{"ME", {{"messages", messages}}}}}}},
            {"phonebook", {{"me", {{"capacity", 500}, {"entries", nlohmann::json::array()}}},
                           {"sim1", {{"capacity", 250}, {"entries", sim}}}}}};
}

double wallMs(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (status != 0) std::fprintf(stderr, "korvenctl_read_bench: '%s' failed\n", command.c_str());
    return ms;
}

// Bytes of the connection the way korvenctl makes it.
void connectLike(IPort& port, link::CMmiHandshake& handshake) {
    handshake.setPort(&port);
    handshake.checkReady();
    atlink::ExchangeBudget budget;
    atlink::exchange(port, "AT\r\n", budget);
}

} // namespace

int main() {
    if (!std::getenv("KORVEN_TEST_BIN")) setenv("KORVEN_TEST_BIN", platform::programFolder().c_str(), 1);
    cardsim::testkit::CardOptions options;
    options.state = cardState();
    options.baud = kBaud;
    cardsim::testkit::SimulatedCard card(options);
    if (!card.started()) {
        std::fprintf(stderr, "korvenctl_read_bench: %s\n", card.error().c_str());
        return 1;
    }

    // Wire bytes, counted in-process.
    IPhonebook* pb = nullptr;
    ISms* sms = nullptr;
    IPort* raw = bench::openRealPort(card.devicePath(), kBaud);
    if (!raw || !CreatePB(&pb) || !CreateSMS(&sms)) return 1;
    bench::CountingPort port(raw);
    link::CMmiHandshake handshake;
    int version = 2, used = 0, capacity = 0, count = 0;

    connectLike(port, handshake);
    handshake.reinitialise();
    pb->setPort(&port);
    pb->setOption(kOptionMmiVersion, &version);
    const bool pbOk = pb->selectStorage(kStorageSim1) && pb->read(&used, &capacity, 1) && used == 250;
    const double pbWire = double(port.total()) * 10.0 * 1000.0 / kBaud;

    port.reset();
    connectLike(port, handshake);
    sms->setPort(&port);
    const bool smsOk = sms->setMode(0) && sms->selectStorage(0) && sms->listAll(&count) && count == 30;
    const double smsWire = double(port.total()) * 10.0 * 1000.0 / kBaud;
    pb->release();
    sms->release();
    raw->close();
    raw->release();
    if (!pbOk || !smsOk) {
        std::fprintf(stderr, "korvenctl_read_bench: the in-process read failed\n");
        return 1;
    }

    const std::string prefix = "XDG_RUNTIME_DIR='" + card.runtimeFolder().string() + "' '" +
                               std::string(std::getenv("KORVEN_TEST_BIN")) + "/korvenctl' --json ";
    const std::string pbCommand = prefix + "phonebook list --storage sm1 >/dev/null";
    const std::string smsCommand = prefix + "sms list >/dev/null";
    std::vector<double> pbRuns, smsRuns;
    for (int i = 0; i < kRounds; ++i) {
        pbRuns.push_back(wallMs(pbCommand));
        smsRuns.push_back(wallMs(smsCommand));
    }
    auto report = [](const char* name, std::vector<double> runs, double wire) {
        std::sort(runs.begin(), runs.end());
        const double median = runs[runs.size() / 2];
        const double goal = 1.05 * wire + 60.0;
        std::printf("%-30s wire %8.1f ms  min %8.1f  median %8.1f  (min/wire %.3f, median/wire %.3f)  goal %8.1f: %s\n",
                    name, wire, runs.front(), median, runs.front() / wire, median / wire, goal,
                    median <= goal ? "met" : "NOT met");
    };
    std::printf("korvenctl at %d baud, %d interleaved runs each\n", kBaud, kRounds);
    report("phonebook list --storage sm1", pbRuns, pbWire);
    report("sms list", smsRuns, smsWire);
    return 0;
}
