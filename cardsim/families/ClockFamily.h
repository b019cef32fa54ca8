#pragma once
// The card's clock: the computer's local time plus an offset, read with
// AT+CCLK? and set with AT+CCLK="yy/MM/dd,hh:mm:ss[+zz]".
// State key: "clock" ({"offsetSeconds": N}).
#include <ctime>

#include "cardsim/CommandFamily.h"

namespace korven::cardsim {

// "yy/MM/dd,hh:mm:ss+zz" of local time t; zz is the zone in quarter hours.
std::string clockText(std::time_t t);

class ClockFamily final : public CommandFamily {
public:
    std::string_view name() const override { return "clock"; }
    std::optional<std::string> handle(std::string_view line, CardContext& card, CardOutput& out) override;
    // clock | clock offset SECONDS | clock set yy/MM/dd,hh:mm:ss
    std::optional<std::string> control(const std::vector<std::string>& args, CardContext& card,
                                       CardOutput& out) override;
    void load(const nlohmann::json& state, CardContext& card) override;
    void save(nlohmann::json& state) const override;

private:
    // Makes the card show text now; false when the text is not a time.
    bool setFromText(std::string_view text);

    long long offsetSeconds_ = 0;
};

} // namespace korven::cardsim
