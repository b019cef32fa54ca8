#pragma once
// The card's phonebook groups through AT##MMI60 (list), 61 (add), 62
// (delete), 63 (modify) and 64 (read one), with the 28-byte wire record in
// the card's byte order and zero-run packing for handshake versions other
// than 1. State key: "groups".
#include <map>
#include <string>

#include "cardsim/CommandFamily.h"
#include "cardsim/wire/CardRecords.h"

namespace korven::cardsim {

class GroupsFamily final : public CommandFamily {
public:
    std::string_view name() const override { return "groups"; }
    std::optional<std::string> handle(std::string_view line, CardContext& card, CardOutput& out) override;
    void load(const nlohmann::json& state, CardContext& card) override;
    void save(nlohmann::json& state) const override;

private:
    std::string listReply() const;
    std::optional<std::string> recordReply(int id) const;

    bool bigEndian_ = true;
    int capacity_ = 20;
    std::map<int, wire::CardGroup> groups_;
};

} // namespace korven::cardsim
