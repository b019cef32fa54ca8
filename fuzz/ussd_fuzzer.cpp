// The USSD collector and codec on any bytes the card might send: the
// collector hands out the same results however the reads split, each
// bounded, and the codec decodes each in every character set without fault.
//   byte 0: how the bytes are cut; rest: what the card sends
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "ussd/CusdCollector.h"
#include "ussd/UssdCodec.h"

namespace {

std::vector<std::string> collect(const std::vector<std::string>& pieces) {
    korven::ussd::CusdCollector collector;
    std::vector<std::string> results;
    for (const std::string& piece : pieces)
        for (std::string& result : collector.feed(piece)) results.push_back(std::move(result));
    return results;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::vector<std::string> whole = collect({std::string(bytes)});
    korven::fuzz::require(whole == collect(korven::fuzz::chunked(bytes, data[0])),
                          "the results do not depend on how the reads split");
    for (const std::string& result : whole) {
        korven::fuzz::require(result.size() <= 3 * korven::ussd::CusdCollector::kMaxResult, "a result is bounded");
        for (const auto charset :
             {korven::ussd::Charset::Gsm, korven::ussd::Charset::Ira, korven::ussd::Charset::Latin1,
              korven::ussd::Charset::Ucs2, korven::ussd::Charset::Hex})
            (void)korven::ussd::decodeCusd(result, charset);
        (void)korven::ussd::parseCusdFields(result);
    }
    return 0;
}
