// korvenctl pdu: the SMS library's PDU codec for scripts.
//   pdu decode  -> the decoded record as JSON
//   pdu encode  -> "<tpdu length> <hex>"
// Their words are in cli/Commands.cpp.
#include <charconv>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "cli/Handlers.h"
#include "cli/console/Language.h"
#include "cli/console/VisibleText.h"
#include "cli/console/JsonOut.h"
#include "platform/CodePage.h"
#include "resources/CliStringIds.h"
#include "resources/rows/cliArgsIds.h"
#include "smsvane/AnsiText.h"
#include "smsvane/GsmAlphabet.h"
#include "smsvane/PduCodec.h"
#include "smsvane/SmsInput.h"

namespace korven::cli {
namespace {

// Converts between PDU hex and SmsRecord in both directions. Decoding passes the hex through
// sms::decodePdu and recordJson to printJson; encoding fills a zeroed record from the options,
// checks it and calls sms::encodeSubmit last, so refused input does not reach the encoder. The
// numbers of --concat must be consumed whole by std::from_chars: "12x" and an empty part are
// refused, while "-5" parses and is stopped by the range test.
bool toInt(const std::string& text, int& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// "REF/PARTS/SEQ" with REF 0..255 and 1 <= SEQ <= PARTS <= 255.
bool readConcat(const std::string& v, SmsRecord& record) {
    // For "7/3/2" s1 is 1 and s2 is 3, giving "7", "3" and "2". A further slash stays in the last
    // part, where toInt refuses it. A refusal can leave record partly filled, so the caller must
    // not go on with it.
    const auto s1 = v.find('/'), s2 = s1 == std::string::npos ? s1 : v.find('/', s1 + 1);
    return s2 != std::string::npos && toInt(v.substr(0, s1), record.reference) &&
           toInt(v.substr(s1 + 1, s2 - s1 - 1), record.parts) && toInt(v.substr(s2 + 1), record.sequence) &&
           record.reference >= 0 && record.reference <= 255 && record.parts >= 1 && record.parts <= 255 &&
           record.sequence >= 1 && record.sequence <= record.parts;
}

nlohmann::ordered_json recordJson(const SmsRecord& r) {
    nlohmann::ordered_json j;
    j["address"] = platform::toUtf8(r.address);
    j["ucs2"] = r.ucs2 != 0;
    j["length"] = r.length;
    j["text"] = platform::toUtf8(r.text);
    // The key is present either way, null for a message that stands alone.
    if (r.concatenated)
        j["concat"] = {{"ref", r.reference}, {"parts", r.parts}, {"seq", r.sequence}};
    else
        j["concat"] = nullptr;
    j["status_report"] = r.statusReport != 0;
    j["validity"] = r.validity;
    j["timestamp"] = platform::toUtf8(r.timestamp);
    j["has_smsc"] = r.hasSmsc != 0;
    j["status"] = r.status;
    return j;
}

}  // namespace

int runPduDecode(const Invocation& inv) {
    std::string hex = inv.args[0];
    // A negative length counts as none given and is worked out from the hex. If that is negative
    // too, the test below fails before decodePdu is called.
    int tpduLength = static_cast<int>(inv.number("--tpdu-length", -1));
    if (tpduLength < 0) tpduLength = sms::tpduLengthFromSmsc(hex.data(), hex.size());
    SmsRecord record;
    if (tpduLength < 0 || !sms::decodePdu(hex.data(), hex.size(), tpduLength, record, sms::ansiTextDecoder)) {
        std::fprintf(stderr, "korvenctl pdu: %s\n", text(resources::kCliPduNotDecoded).c_str());
        return 1;
    }
    printJson(recordJson(record));
    return 0;
}

int runPduEncode(const Invocation& inv) {
    SmsRecord record{};
    if (!isValidUtf8(*inv.value("--text"))) return usageError(inv, textWith(resources::kCliNotUtf8, {"--text"}));
    const std::u16string to = platform::fromUtf8(*inv.value("--to"));
    // This local hides the text() function, hence cli::text in the calls below.
    const std::u16string text = platform::fromUtf8(*inv.value("--text"));
    const bool forceUcs2 = inv.has("--ucs2");
    record.statusReport = inv.has("--report") ? 1 : 0;
    record.validity = static_cast<int>(inv.number("--hours", 0));
    // Has to come before the size check, which picks its limit by record.concatenated.
    if (const std::string* concat = inv.value("--concat")) {
        if (!readConcat(*concat, record)) return usageError(inv, cli::text(resources::kCliArgBadConcat));
        record.concatenated = 1;
    }
    if (!sms::isDestinationAddress(to.c_str(), false))
        return usageError(inv, cli::text(resources::kCliArgBadDestination));
    // As the send path does: UCS2 for a text the GSM alphabet cannot carry.
    const int septets = sms::gsmSeptetCount(text.data(), text.size());
    record.ucs2 = forceUcs2 || septets < 0;
    // UCS2 is counted in UTF-16 units, so a character outside the basic plane, such as most emoji,
    // takes two.
    const int units = record.ucs2 ? static_cast<int>(text.size()) : septets;
    const int room = record.ucs2 ? (record.concatenated ? sms::kMaxUcs2CharsConcatenated : sms::kMaxUcs2Chars)
                                 : (record.concatenated ? sms::kMaxSeptetsConcatenated : sms::kMaxSeptets);
    if (units > room)
        return usageError(inv,
                          textWith(record.ucs2 ? resources::kCliPduTooManyCharacters : resources::kCliPduTooManySeptets,
                                   {std::to_string(units), std::to_string(room)}));
    // copy writes no terminator: the zeroed record supplies it, and the last element of address is
    // left untouched for that.
    to.copy(record.address, std::size(record.address) - 1);
    text.copy(record.text, 161);
    // UTF-16 units for either alphabet, unlike units above, which holds septets for GSM text.
    record.length = static_cast<int>(text.size());
    sms::EncodedSubmit out;
    sms::encodeSubmit(record, out);
    if (inv.json) printJson(nlohmann::ordered_json({{"tpdu_length", out.tpduLength}, {"pdu", out.hex}}));
    else
        std::printf("%d %s\n", out.tpduLength, out.hex);
    return 0;
}

} // namespace korven::cli
