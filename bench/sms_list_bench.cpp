// listAll of 255 mixed messages (7-bit, UCS2, three-part, status reports)
// from the simulated card paced at 115200 baud, against the wire time of
// the bytes the card sent for it (capacity query and list, as the card
// counts them). Prints both and their ratio; the goal is at most 1.05. The same
// list read raw through the port first shows what the card's pacing itself
// costs, so the library's own share can be told apart.
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/BenchCards.h"
#include "cardhost/testkit/SimulatedCard.h"
#include "contracts/Port.h"
#include "platform/PollEventLoop.h"
#include "platform/ProgramPaths.h"
#include "smsvane/SmsService.h"

using namespace korven;

int main() {
    // The card program is found beside this one wherever it is started from.
    if (!std::getenv("KORVEN_TEST_BIN")) setenv("KORVEN_TEST_BIN", platform::programFolder().c_str(), 1);
    constexpr int kBaud = 115200;
    nlohmann::json state = bench::smsState();
    const int kMessages = static_cast<int>(state["sms"]["storages"]["ME"]["messages"].size());
    state["card"] = {{"echo", false}};

    cardsim::testkit::CardOptions options;
    options.state = state;
    options.baud = kBaud;
    options.registerForDiscovery = false;
    cardsim::testkit::SimulatedCard card(options);
    if (!card.started()) {
        std::fprintf(stderr, "card did not start: %s\n", card.error().c_str());
        return 1;
    }
    platform::PollEventLoop loop;
    platform::installEventLoop(&loop);
    IPort* port = nullptr;
    if (!CreatePort(&port, 1)) return 1;
    PortAttr attr{};
    for (std::size_t i = 0; i < card.devicePath().size() && i + 1 < std::size(attr.ComName); ++i)
        attr.ComName[i] = static_cast<char16_t>(card.devicePath()[i]);
    attr.BaudRate = kBaud;
    if (!port->open(&attr)) return 1;
    auto* sms = new sms::SmsService(sms::SmsSettings{});
    sms->setPort(port);
    if (!sms->setMode(0) || !sms->selectStorage(0)) {
        std::fprintf(stderr, "set-up failed\n");
        return 1;
    }
    // Baseline: the list read straight from the port, no library.
    double raw = 0;
    {
        port->purge();
        port->write("AT+CMGL=4\r\n", 11, 0);
        std::string reply;
        char chunk[4096];
        const auto t0 = std::chrono::steady_clock::now();
        for (;;) {
            int n = 0;
            if (!port->read(chunk, sizeof chunk, &n, 2000) || n <= 0) break;
            reply.append(chunk, static_cast<std::size_t>(n));
            if (reply.size() >= 6 && reply.compare(reply.size() - 6, 6, "\r\nOK\r\n") == 0) break;
        }
        raw = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("raw list read: %zu bytes in %.3f s (%.3f x its wire time)\n", reply.size(), raw,
                    raw / (static_cast<double>(reply.size()) * 10.0 / kBaud));
    }
    int count = 0;
    card.ctl({"bytes", "reset"});
    const auto start = std::chrono::steady_clock::now();
    const int ok = sms->listAll(&count);
    const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // What the card really sent for it (capacity query and list), as it counts them.
    std::size_t bytes = 0;
    std::sscanf(card.ctl({"bytes"}).reply.c_str(), "sent %zu", &bytes);
    const double wire = static_cast<double>(bytes) * 10.0 / kBaud;
    std::printf("listAll: %s, %d records\n", ok ? "ok" : "FAILED", count);
    std::printf("bytes the card sent: %zu\nwire time:    %.3f s\nlistAll took: %.3f s\nratio:        %.3f (goal <= 1.05)\n",
                bytes, wire, elapsed, elapsed / wire);
    std::printf("listAll / raw read of the same list: %.3f\n", elapsed / raw);
    sms->release();
    port->close();
    port->release();
    platform::installEventLoop(nullptr);
    return ok && count == kMessages ? 0 : 1;
}
