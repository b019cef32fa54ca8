/*
 * Runs the card's clock as an offset in seconds from the computer's clock, so it keeps ticking
 * without a timer. Both AT+CCLK= and the control word "clock set" go through setFromText, which
 * turns a wanted time into that offset. Reading adds the offset to the current time and formats
 * the sum with clockText. Each change asks for the state to be saved, and load and save carry just
 * the offset.
 */
#include "cardsim/families/ClockFamily.h"

#include <cstdio>
#include <cstdlib>

#include "cardsim/wire/CardRecords.h"

namespace korven::cardsim {

std::string clockText(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm_gmtoff is in seconds and 900 make a quarter hour: 7200 gives +08 and -12600 gives -14.
    // The sign is printed on its own, so the digits come from labs.
    const long quarters = tm.tm_gmtoff / 900;
    char text[64];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d,%02d:%02d:%02d%c%02ld", tm.tm_year % 100, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, quarters < 0 ? '-' : '+', std::labs(quarters));
    return text;
}

bool ClockFamily::setFromText(std::string_view text) {
    auto fields = wire::parseClockText(text);
    if (!fields) return false;
    const auto& v = fields->fields;
    std::tm tm{};
    // Two-digit years below 80 are this century, as the program reads them.
    tm.tm_year = (v[0] < 80 ? 2000 + v[0] : 1900 + v[0]) - 1900;
    tm.tm_mon = v[1] - 1;
    tm.tm_mday = v[2];
    tm.tm_hour = v[3];
    tm.tm_min = v[4];
    tm.tm_sec = v[5];
    // -1 lets mktime work out whether summer time applies on that date; a fixed 0 would shift
    // summer times by an hour.
    tm.tm_isdst = -1;
    const std::time_t wanted = std::mktime(&tm);
    if (wanted == static_cast<std::time_t>(-1)) return false;
    // Set to 12:00:00 while the computer shows 11:58:20, the offset is 100, and a read ten seconds
    // later shows 12:00:10.
    offsetSeconds_ = static_cast<long long>(wanted) - static_cast<long long>(std::time(nullptr));
    return true;
}

std::optional<std::string> ClockFamily::handle(std::string_view line, CardContext& card, CardOutput& out) {
    std::string_view rest = line;
    if (!wire::consumePrefix(rest, "AT+CCLK")) return std::nullopt;
    if (rest == "?") {
        const std::time_t now = std::time(nullptr) + static_cast<std::time_t>(offsetSeconds_);
        return replyWithOk("+CCLK: \"" + clockText(now) + "\"");
    }
    if (rest == "=?") return replyOk();
    if (!wire::consumePrefix(rest, "=")) return replyError();
    if (!setFromText(rest)) return replyCme(card, 4);
    out.saveState();
    return replyOk();
}

std::optional<std::string> ClockFamily::control(const std::vector<std::string>& args, CardContext&, CardOutput& out) {
    if (args.empty() || args[0] != "clock") return std::nullopt;
    if (args.size() == 3 && args[1] == "offset") {
        char* end = nullptr;
        const long long offset = std::strtoll(args[2].c_str(), &end, 10);
        // end equals the start when there are no digits, and *end is non-zero when something
        // follows them, so "90s" is refused while "-3600" sets the clock an hour back.
        if (end == args[2].c_str() || *end) return std::string("usage: clock offset SECONDS");
        offsetSeconds_ = offset;
        out.saveState();
    } else if (args.size() == 3 && args[1] == "set") {
        if (!setFromText(args[2])) return std::string("usage: clock set yy/MM/dd,hh:mm:ss");
        out.saveState();
    } else if (args.size() != 1) {
        return std::string("usage: clock [offset SECONDS | set yy/MM/dd,hh:mm:ss]");
    }
    // A plain "clock" changes nothing and lands here too, so each successful form answers with the
    // card's resulting time.
    return clockText(std::time(nullptr) + static_cast<std::time_t>(offsetSeconds_));
}

void ClockFamily::load(const nlohmann::json& state, CardContext&) {
    auto it = state.find("clock");
    if (it == state.end() || !it->is_object()) return;
    if (auto o = it->find("offsetSeconds"); o != it->end() && o->is_number_integer()) offsetSeconds_ = o->get<long long>();
}

void ClockFamily::save(nlohmann::json& state) const { state["clock"] = {{"offsetSeconds", offsetSeconds_}}; }

} // namespace korven::cardsim
