// listAll of 255 messages from the simulated card paced at 115200 baud,
// against the wire time of the bytes the card sent for it (capacity query
// and list). Prints both and their ratio; the goal is at most 1.05. The same
// list read raw through the port first shows what the card's pacing itself
// costs, so the library's own share can be told apart.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "cardsim/families/SmsCardPdu.h"
#include "cardsim/testkit/SimulatedCard.h"
#include "link/Port.h"
#include "platform/PollEventLoop.h"
#include "smsvane/SmsService.h"

using namespace korven;

int main() {
    constexpr int kMessages = 255;
    constexpr int kBaud = 115200;
    nlohmann::json messages = nlohmann::json::array();
    std::size_t listBytes = 2 + 6;  // leading "\r\n" and the final "\r\nOK\r\n"
    for (int i = 1; i <= kMessages; ++i) {
        std::u16string text;
        for (int k = 0; k < 160; ++k) text += static_cast<char16_t>(u'a' + (i + k) % 26);
        const std::string pdu = cardsim::sms::deliverPdu("+8613800250500", "+8613912345678", text, "230115123450");
        messages.push_back({{"index", i}, {"status", 1}, {"pdu", pdu}});
        listBytes += ("+CMGL: " + std::to_string(i) + ",1,," + std::to_string(cardsim::sms::tpduLength(pdu)) + "\r\n")
                         .size() + pdu.size() + 2;
    }
    const std::string cpms = "\r\n+CPMS: \"ME\",255,300,\"ME\",255,300,\"ME\",255,300\r\n\r\nOK\r\n";

    cardsim::testkit::CardOptions options;
    options.state = {{"card", {{"echo", false}}}, {"sms", {{"storages", {{"ME", {{"capacity", 300}, {"messages", messages}}}}}}}};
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
    const auto start = std::chrono::steady_clock::now();
    const int ok = sms->listAll(&count);
    const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::size_t bytes = cpms.size() + listBytes;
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
