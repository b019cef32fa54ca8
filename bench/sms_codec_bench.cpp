// Messages per second through the PDU codec: decode of received messages and
// encode of outgoing ones, each on fixed buffers (no allocation per message).
#include <benchmark/benchmark.h>

#include <string>

#include "smsvane/PduCodec.h"

using namespace korven;
using namespace korven::sms;

namespace {

// A full 7-bit DELIVER (160 septets), a 70-character UCS2 one, a
// concatenated 7-bit part and the short classic "hellohello".
const std::string kGsm160 = [] {
    std::string ud;
    for (int i = 0; i < 140; ++i) ud += "E8329BFD4697D9EC37"[i % 18];  // any 140 octets of hex
    // The literals join before the first +. A0 announces 160 septets, packed into 160 * 7 / 8 =
    // 140 octets or 280 hex digits: the loop supplies 140 digits and the zeros the other 140.
    return "0891683108200505F0" "04" "0D91683112345678F9" "0000" "32105121430523" "A0" + ud + std::string(140 * 2 - ud.size(), '0');
}();
const std::string kUcs270 = [] {
    std::string ud;
    // Two octets a character: 70 make 140, the 8C below, so the two must change together.
    for (int i = 0; i < 70; ++i) ud += "4F60";
    return "0891683108200505F0" "04" "0D91683112345678F9" "0008" "32105121430523" "8C" + ud;
}();
// The leading 00 means no service centre address. The length 0A counts septets, header included:
// six header octets and a fill bit take 7, leaving 3 for text, and 70 bits need 9 octets, the
// header's 6 plus C2E231.
const std::string kConcat = "00" "44" "0481213B" "0000" "32105121430523" "0A" "050003070302" "C2E231";
const std::string kHello = "07917283010010F5040BC87238880900F10000993092516195800AE8329BFD4697D9EC37";

void decodeVector(benchmark::State& state, const std::string& hex) {
    // Worked out once before the loop, so its cost is not timed; one record is reused throughout.
    const int tpdu = tpduLengthFromSmsc(hex.data(), hex.size());
    SmsRecord record;
    for (auto _ : state) {
        benchmark::DoNotOptimize(decodePdu(hex.data(), hex.size(), tpdu, record));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_DecodeGsm160(benchmark::State& s) { decodeVector(s, kGsm160); }
void BM_DecodeUcs2_70(benchmark::State& s) { decodeVector(s, kUcs270); }
void BM_DecodeConcatenated(benchmark::State& s) { decodeVector(s, kConcat); }
void BM_DecodeHello(benchmark::State& s) { decodeVector(s, kHello); }

SmsRecord outgoing(const std::u16string& text, bool ucs2, bool concatenated) {
    SmsRecord r{};
    // copy writes no terminator; the zeros from r{} after the 14 characters end the address.
    std::u16string(u"+8613912345678").copy(r.address, 21);
    text.copy(r.text, 161);
    // Taken from the whole text while copy stops at 161 units, so callers must stay within that:
    // they pass 160, 76 and 70.
    r.length = static_cast<int>(text.size());
    r.ucs2 = ucs2;
    r.validity = 72;
    if (concatenated) r.concatenated = 1, r.parts = 3, r.sequence = 2, r.reference = 9;
    return r;
}

void encodeRecord(benchmark::State& state, const SmsRecord& record) {
    EncodedSubmit out;
    for (auto _ : state) {
        encodeSubmit(record, out);
        benchmark::DoNotOptimize(out.hexLength);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_EncodeGsm160(benchmark::State& s) {
    std::u16string text;
    for (int i = 0; i < 160; ++i) text += static_cast<char16_t>(u'a' + i % 26);
    encodeRecord(s, outgoing(text, false, false));
}
void BM_EncodeGsmExtension153(benchmark::State& s) {
    std::u16string text;
    // A brace costs two septets in the GSM alphabet, an escape and a code: 38 letters and 38
    // braces make 114.
    for (int i = 0; i < 76; ++i) text += (i % 2 ? u"{" : u"x");  // escapes in every other character
    encodeRecord(s, outgoing(text, false, true));
}
void BM_EncodeUcs2_70(benchmark::State& s) { encodeRecord(s, outgoing(std::u16string(70, u'\u4F60'), true, false)); }

} // namespace

BENCHMARK(BM_DecodeGsm160);
BENCHMARK(BM_DecodeUcs2_70);
BENCHMARK(BM_DecodeConcatenated);
BENCHMARK(BM_DecodeHello);
BENCHMARK(BM_EncodeGsm160);
BENCHMARK(BM_EncodeGsmExtension153);
BENCHMARK(BM_EncodeUcs2_70);
BENCHMARK_MAIN();
