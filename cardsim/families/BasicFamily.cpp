/*
 * Answers the general modem commands by comparing an upper-case copy of the line with fixed names
 * and prefixes. A line that matches none gives nullopt, which leaves it to another family. Echo,
 * error verbosity and character set live in the shared CardContext, while identity, signal,
 * battery and mode values are members of the family. The control words signal and battery change
 * the same members that AT+CSQ and AT+CBC report. load and save carry the identity, signal,
 * battery and functionality values under one key of the state.
 */
#include "cardsim/families/BasicFamily.h"

#include <cctype>
#include <charconv>

namespace korven::cardsim {
namespace {

// toupper is undefined for negative values, so each char goes through unsigned char first.
std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The whole text must be one number within low..high. "12a" stops before the end, an empty text or
// "+5" does not parse, and an overflow sets ec; each gives nullopt.
std::optional<int> number(std::string_view text, int low, int high) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

// Leaves text untouched on a mismatch, so handle can try one prefix after another on the same
// view.
bool removePrefix(std::string_view& text, std::string_view prefix) {
    if (text.substr(0, prefix.size()) != prefix) return false;
    text.remove_prefix(prefix.size());
    return true;
}

} // namespace

// rest is a view into command, so command must stay alive and unchanged while rest is in use.
// Since the whole line is upper-cased, commands and their arguments match in any letter case.
std::optional<std::string> BasicFamily::handle(std::string_view line, CardContext& card, CardOutput&) {
    const std::string command = upper(line);
    std::string_view rest = command;

    if (command == "AT") return replyOk();
    // A bare ATE acts as ATE0, because just ATE1 turns echo on.
    if (command == "ATE" || command == "ATE0" || command == "ATE1") {
        card.echo = command == "ATE1";
        return replyOk();
    }
    if (command == "AT##MMIREADY?") {
        // The handshake looks for "MMI\r\nOK\r\n" and reads "verV,MM" anywhere before it.
        return card.mmiText.empty() ? "\r\nMMI\r\nOK\r\n" : "\r\n" + card.mmiText + "\r\nMMI\r\nOK\r\n";
    }
    // Once the prefix has matched, each path in the block returns, so the tests further down still
    // see the full line in rest. A bad value such as 1024 gets a CME error, and an unknown tail
    // gets the plain one.
    if (removePrefix(rest, "AT+SIND")) {
        if (rest == "?") return replyWithOk("+SIND: " + std::to_string(sindMode_));
        if (removePrefix(rest, "=")) {
            auto mode = number(rest, 0, 1023);
            if (!mode) return replyCme(card, 4);
            sindMode_ = *mode;
            return replyOk();
        }
        return replyError();
    }
    // The context holds a single flag, so modes 1 and 2 both switch verbose errors on and AT+CMEE?
    // reports 1 for either.
    if (removePrefix(rest, "AT+CMEE")) {
        if (rest == "?") return replyWithOk("+CMEE: " + std::to_string(card.verboseErrors ? 1 : 0));
        if (rest == "=?") return replyWithOk("+CMEE: (0-2)");
        if (removePrefix(rest, "=")) {
            auto mode = number(rest, 0, 2);
            if (!mode) return replyError();
            card.verboseErrors = *mode != 0;
            return replyOk();
        }
        return replyError();
    }
    if (command == "AT+CGMI" || command == "AT+GMI") return replyWithOk(manufacturer_);
    if (command == "AT+CGMM" || command == "AT+GMM") return replyWithOk(model_);
    if (command == "AT+CGMR" || command == "AT+GMR") return replyWithOk(revision_);
    if (command == "AT+CGSN" || command == "AT+GSN") return replyWithOk(imei_);
    if (command == "AT+CIMI") return card.simMask == 0 ? replyCme(card, 10) : replyWithOk(imsi_);
    if (removePrefix(rest, "AT+CFUN")) {
        if (rest == "?") return replyWithOk("+CFUN: " + std::to_string(functionality_));
        if (rest == "=?") return replyWithOk("+CFUN: (0,1),(0,1)");
        if (removePrefix(rest, "=")) {
            // Without a comma, find gives npos and substr takes the whole text, so "1" and "1,0"
            // both set mode 1. The second value is checked for 0 or 1 and then dropped; "1," fails
            // because its second part is empty.
            auto comma = rest.find(',');
            auto mode = number(rest.substr(0, comma), 0, 1);
            if (!mode || (comma != std::string_view::npos && !number(rest.substr(comma + 1), 0, 1)))
                return replyCme(card, 4);
            functionality_ = *mode;
            return replyOk();
        }
        return replyError();
    }
    if (command == "AT+CBC")
        return replyWithOk("+CBC: " + std::to_string(batteryStatus_) + "," + std::to_string(batteryCharge_));
    if (command == "AT+CSQ") return replyWithOk("+CSQ: " + std::to_string(rssi_) + "," + std::to_string(ber_));
    if (command == "AT+CSQ=?") return replyWithOk("+CSQ: (0-31,99),(0-7,99)");
    if (removePrefix(rest, "AT+CSCS")) {
        if (rest == "?") return replyWithOk("+CSCS: \"" + card.charset + "\"");
        if (rest == "=?") return replyWithOk("+CSCS: (\"GSM\",\"UCS2\")");
        if (removePrefix(rest, "=")) {
            // Quotes are optional. The size check keeps a lone quote from counting as both the
            // opening and the closing one, which would make size - 2 wrap around.
            if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') rest = rest.substr(1, rest.size() - 2);
            if (rest != "GSM" && rest != "UCS2") return replyCme(card, 4);
            card.charset = std::string(rest);
            return replyOk();
        }
        return replyError();
    }
    return std::nullopt;
}

// Both words check their arguments in full before they assign, so a usage reply means nothing has
// changed.
std::optional<std::string> BasicFamily::control(const std::vector<std::string>& args, CardContext&, CardOutput&) {
    if (args.empty()) return std::nullopt;
    if (args[0] == "signal") {
        auto rssi = args.size() > 1 ? number(args[1], 0, 99) : std::nullopt;
        // A missing BER keeps the current one: with the defaults, "signal 15" gives "+CSQ: 15,99".
        auto ber = args.size() > 2 ? number(args[2], 0, 99) : std::optional<int>(ber_);
        if (!rssi || !ber || args.size() > 3) return std::string("usage: signal RSSI [BER]");
        rssi_ = *rssi;
        ber_ = *ber;
        return "+CSQ: " + std::to_string(rssi_) + "," + std::to_string(ber_);
    }
    if (args[0] == "battery") {
        // The charge comes first in the arguments but second in the reply, so "battery 80" gives
        // "+CBC: 0,80" at status 0.
        auto charge = args.size() > 1 ? number(args[1], 0, 100) : std::nullopt;
        auto status = args.size() > 2 ? number(args[2], 0, 3) : std::optional<int>(batteryStatus_);
        if (!charge || !status || args.size() > 3) return std::string("usage: battery CHARGE [STATUS]");
        batteryCharge_ = *charge;
        batteryStatus_ = *status;
        return "+CBC: " + std::to_string(batteryStatus_) + "," + std::to_string(batteryCharge_);
    }
    return std::nullopt;
}

// A key that is absent keeps the member's present value, so a partial section changes just what it
// names.
void BasicFamily::load(const nlohmann::json& state, CardContext&) {
    auto it = state.find("basic");
    if (it == state.end() || !it->is_object()) return;
    const auto& section = *it;
    manufacturer_ = section.value("manufacturer", manufacturer_);
    model_ = section.value("model", model_);
    revision_ = section.value("revision", revision_);
    imei_ = section.value("imei", imei_);
    imsi_ = section.value("imsi", imsi_);
    rssi_ = section.value("rssi", rssi_);
    ber_ = section.value("ber", ber_);
    batteryStatus_ = section.value("batteryStatus", batteryStatus_);
    batteryCharge_ = section.value("batteryCharge", batteryCharge_);
    functionality_ = section.value("functionality", functionality_);
}

// Replaces the whole "basic" section and leaves the other keys of state alone. sindMode_ is not
// part of it.
void BasicFamily::save(nlohmann::json& state) const {
    state["basic"] = {{"manufacturer", manufacturer_}, {"model", model_},       {"revision", revision_},
                      {"imei", imei_},                 {"imsi", imsi_},         {"rssi", rssi_},
                      {"ber", ber_},                   {"batteryStatus", batteryStatus_},
                      {"batteryCharge", batteryCharge_}, {"functionality", functionality_}};
}

} // namespace korven::cardsim
