// The PDU decoder against a peer decoder (libgammu) on the same 10,000
// mixed received messages as the card lists them (hex, with the service
// centre), in turns, on one core, in CPU time. The peer is given the hex
// too and converts it itself, as any reader of a card's listing must.
// Both sides must decode every message, or the row is not printed.
//   pdu_peer_bench [MESSAGES] [ROUNDS]
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <gammu.h>
}

#include "bench/SideBySide.h"
#include "smsvane/PduCodec.h"

using namespace korven;

namespace {

std::string hexOf(const std::vector<unsigned char>& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// One SMS-DELIVER as a card lists it: SMSC, first octet, sender, PID, DCS,
// time stamp, UDL, UD. Kinds in turn: 7-bit of 1..160 septets, UCS2 of
// 1..70 characters, a 7-bit part of a long message (header, fill bits),
// 8-bit data.
std::string deliver(int kind, std::mt19937& random) {
    std::vector<unsigned char> p = {0x08, 0x91, 0x68, 0x31, 0x08, 0x20, 0x05, 0x05, 0xF0};
    const bool header = kind == 2;
    p.push_back(header ? 0x44 : 0x04);
    p.insert(p.end(), {0x0D, 0x91, 0x68, 0x31, 0x12, 0x34, 0x56, 0x78, 0xF9, 0x00});
    const unsigned char dcs[] = {0x00, 0x08, 0x00, 0x04};
    p.push_back(dcs[kind]);
    p.insert(p.end(), {0x32, 0x10, 0x51, 0x21, 0x43, 0x05, 0x23});
    std::uniform_int_distribution<int> byte(0, 255);
    if (kind == 0 || kind == 2) {
        const int septets = kind == 0 ? std::uniform_int_distribution<int>(1, 160)(random) : 153;
        const int udh = header ? 6 : 0;  // 05 00 03 ref parts seq
        const int headerSeptets = header ? 7 : 0;  // 6 octets and a fill bit
        const int total = septets + headerSeptets;
        p.push_back(static_cast<unsigned char>(total));
        if (header) p.insert(p.end(), {0x05, 0x00, 0x03, static_cast<unsigned char>(byte(random)), 0x03, 0x02});
        const int octets = (total * 7 + 7) / 8 - udh;
        for (int i = 0; i < octets; ++i) p.push_back(static_cast<unsigned char>(byte(random) & 0x7F));
    } else if (kind == 1) {
        const int chars = std::uniform_int_distribution<int>(1, 70)(random);
        p.push_back(static_cast<unsigned char>(chars * 2));
        std::uniform_int_distribution<int> cjk(0x4E00, 0x9FA5);
        for (int i = 0; i < chars; ++i) {
            const int c = cjk(random);
            p.push_back(static_cast<unsigned char>(c >> 8));
            p.push_back(static_cast<unsigned char>(c));
        }
    } else {
        const int octets = std::uniform_int_distribution<int>(1, 140)(random);
        p.push_back(static_cast<unsigned char>(octets));
        for (int i = 0; i < octets; ++i) p.push_back(static_cast<unsigned char>(byte(random)));
    }
    return hexOf(p);
}

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : bench::kMinRounds;
    // One core for both sides: neither gains from the other's cache or a
    // quieter moment on another core.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);

    std::mt19937 random(20261215);
    std::vector<std::string> pdus;
    pdus.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) pdus.push_back(deliver(i % 4, random));

    GSM_Debug_Info* debug = GSM_GetGlobalDebug();
    GSM_SetDebugLevel("nothing", debug);
    auto peerMessage = std::make_unique<GSM_SMSMessage>();
    std::vector<unsigned char> binary;

    int ownFailures = 0, peerFailures = 0;
    const bench::Sides sides = bench::alternate(
        rounds,
        [&] {
            SmsRecord record;
            ownFailures = 0;
            const double start = threadSeconds();
            for (const std::string& hex : pdus) {
                const int tpdu = sms::tpduLengthFromSmsc(hex.data(), hex.size());
                if (!sms::decodePdu(hex.data(), hex.size(), tpdu, record)) ++ownFailures;
            }
            return threadSeconds() - start;
        },
        [&] {
            peerFailures = 0;
            const double start = threadSeconds();
            for (const std::string& hex : pdus) {
                binary.resize(hex.size() / 2);
                size_t end = 0;
                if (!DecodeHexBin(binary.data(), reinterpret_cast<const unsigned char*>(hex.data()), hex.size()) ||
                    GSM_DecodePDUFrame(debug, peerMessage.get(), binary.data(), binary.size(), &end, TRUE) != ERR_NONE)
                    ++peerFailures;
            }
            return threadSeconds() - start;
        });
    if (ownFailures || peerFailures) {
        std::fprintf(stderr, "pdu_peer_bench: %d of ours and %d of the peer's failed to decode\n", ownFailures,
                     peerFailures);
        return 1;
    }
    bench::printRow("PDU decode vs gammu", std::to_string(count) + " mixed, korven", "libgammu", sides);
    std::printf("# decode rate: korven %.0f/s, libgammu %.0f/s (CPU time, best round; goal >= 3x)\n",
                count / bench::minOf(sides.a), count / bench::minOf(sides.b));
    return 0;
}
