// korvenctl pdu: the SMS library's PDU codec for scripts.
//   pdu decode HEX [--tpdu-length L]   -> the decoded record as JSON
//   pdu encode --to NUMBER --text TEXT [--ucs2] [--hours H] [--report] [--concat REF/PARTS/SEQ]
//                                      -> "<tpdu length> <hex>"
#include <charconv>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "cli/Command.h"
#include "cli/console/VisibleText.h"
#include "cli/console/JsonOut.h"
#include "platform/CodePage.h"
#include "smsvane/AnsiText.h"
#include "smsvane/GsmAlphabet.h"
#include "smsvane/PduCodec.h"
#include "smsvane/SmsInput.h"

namespace korven::cli {
namespace {

bool toInt(const std::string& text, int& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

int usage(const char* why) {
    std::fprintf(stderr,
                 "korvenctl pdu: %s\n"
                 "usage: korvenctl pdu decode HEX [--tpdu-length L]\n"
                 "       korvenctl pdu encode --to NUMBER --text TEXT [--ucs2] [--hours H] [--report] "
                 "[--concat REF/PARTS/SEQ]\n",
                 why);
    return 2;
}

nlohmann::ordered_json recordJson(const SmsRecord& r) {
    nlohmann::ordered_json j;
    j["address"] = platform::toUtf8(r.address);
    j["ucs2"] = r.ucs2 != 0;
    j["length"] = r.length;
    j["text"] = platform::toUtf8(r.text);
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

int decode(const std::vector<std::string>& args) {
    std::string hex;
    int tpduLength = -1;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--tpdu-length") {
            if (++i >= args.size() || !toInt(args[i], tpduLength) || tpduLength < 0)
                return usage("--tpdu-length needs a number");
        } else if (hex.empty()) {
            hex = args[i];
        } else {
            return usage(("unexpected argument '" + args[i] + "'").c_str());
        }
    }
    if (hex.empty()) return usage("decode needs the PDU hex");
    if (tpduLength < 0) tpduLength = sms::tpduLengthFromSmsc(hex.data(), hex.size());
    SmsRecord record;
    if (tpduLength < 0 || !sms::decodePdu(hex.data(), hex.size(), tpduLength, record, sms::ansiTextDecoder)) {
        std::fprintf(stderr, "korvenctl pdu: cannot decode this PDU (lengths do not fit or the header is cut short)\n");
        return 1;
    }
    printJson(recordJson(record));
    return 0;
}

int encode(const std::vector<std::string>& args, bool json) {
    SmsRecord record{};
    std::u16string to, text;
    bool haveTo = false, haveText = false, forceUcs2 = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--to" && hasValue) {
            to = platform::fromUtf8(args[++i]);
            haveTo = true;
        } else if (a == "--text" && hasValue) {
            if (!isValidUtf8(args[i + 1])) return usage("--text is not valid UTF-8");
            text = platform::fromUtf8(args[++i]);
            haveText = true;
        } else if (a == "--ucs2") {
            forceUcs2 = true;
        } else if (a == "--report") {
            record.statusReport = 1;
        } else if (a == "--hours" && hasValue) {
            if (!toInt(args[++i], record.validity) || record.validity < 0) return usage("--hours needs a number >= 0");
        } else if (a == "--concat" && hasValue) {
            const std::string v = args[++i];
            const auto s1 = v.find('/'), s2 = s1 == std::string::npos ? s1 : v.find('/', s1 + 1);
            if (s2 == std::string::npos || !toInt(v.substr(0, s1), record.reference) ||
                !toInt(v.substr(s1 + 1, s2 - s1 - 1), record.parts) || !toInt(v.substr(s2 + 1), record.sequence) ||
                record.reference < 0 || record.reference > 255 || record.parts < 1 || record.parts > 255 ||
                record.sequence < 1 || record.sequence > record.parts)
                return usage("--concat needs REF/PARTS/SEQ with REF 0..255 and 1 <= SEQ <= PARTS <= 255");
            record.concatenated = 1;
        } else {
            return usage(("unexpected argument '" + a + "'").c_str());
        }
    }
    if (!haveTo || !haveText) return usage("encode needs --to and --text");
    if (!sms::isDestinationAddress(to.c_str(), false))
        return usage("--to takes an optional '+' and 1..20 digits (or * # a b c)");
    // As the send path does: UCS2 for a text the GSM alphabet cannot carry.
    const int septets = sms::gsmSeptetCount(text.data(), text.size());
    record.ucs2 = forceUcs2 || septets < 0;
    const int units = record.ucs2 ? static_cast<int>(text.size()) : septets;
    const int room = record.ucs2 ? (record.concatenated ? sms::kMaxUcs2CharsConcatenated : sms::kMaxUcs2Chars)
                                 : (record.concatenated ? sms::kMaxSeptetsConcatenated : sms::kMaxSeptets);
    if (units > room) {
        std::fprintf(stderr, "korvenctl pdu: the text needs %d %s, one message holds %d\n", units,
                     record.ucs2 ? "characters" : "septets", room);
        return 2;
    }
    to.copy(record.address, std::size(record.address) - 1);
    text.copy(record.text, 161);
    record.length = static_cast<int>(text.size());
    sms::EncodedSubmit out;
    sms::encodeSubmit(record, out);
    if (json)
        printJson(nlohmann::ordered_json({{"tpdu_length", out.tpduLength}, {"pdu", out.hex}}));
    else
        std::printf("%d %s\n", out.tpduLength, out.hex);
    return 0;
}

int runPdu(const Invocation& inv) {
    if (inv.args.empty()) return usage("decode or encode?");
    if (inv.args[0] == "decode") return decode(inv.args);
    if (inv.args[0] == "encode") return encode(inv.args, inv.json);
    return usage(("unknown subcommand '" + inv.args[0] + "'").c_str());
}

const bool registered = registerCommand({"pdu", runPdu});

} // namespace
} // namespace korven::cli
