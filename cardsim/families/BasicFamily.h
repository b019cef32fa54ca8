#pragma once
// The commands every card answers: attention, echo, the MMI handshake,
// error verbosity, identification, functionality, battery, signal and the
// character set. State key: "basic".
#include "cardsim/CommandFamily.h"

namespace korven::cardsim {

class BasicFamily final : public CommandFamily {
public:
    std::string_view name() const override { return "basic"; }
    std::optional<std::string> handle(std::string_view line, CardContext& card, CardOutput& out) override;
    std::optional<std::string> control(const std::vector<std::string>& args, CardContext& card,
                                       CardOutput& out) override;
    void load(const nlohmann::json& state, CardContext& card) override;
    void save(nlohmann::json& state) const override;

private:
    std::string manufacturer_ = "Qlx";
    std::string model_ = "QlxModem TD100";
    std::string revision_ = "QLX_TD100_V1.04";
    std::string imei_ = "860000000000001";
    std::string imsi_ = "460001234567890";
    int rssi_ = 20;
    int ber_ = 99;
    int batteryStatus_ = 0;
    int batteryCharge_ = 100;
    int functionality_ = 1;
    int sindMode_ = 1;
};

} // namespace korven::cardsim
