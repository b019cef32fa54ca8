#pragma once
// The card's calendar memos through AT##MMI80 (used and capacity), 81 (read
// all), 82 (write one; index 0 adds) and 83 (delete one). State key: "memos".
#include <map>

#include "cardsim/CommandFamily.h"
#include "cardsim/wire/CardRecords.h"

namespace korven::cardsim {

class MemoFamily final : public CommandFamily {
public:
    std::string_view name() const override { return "memos"; }
    std::optional<std::string> handle(std::string_view line, CardContext& card, CardOutput& out) override;
    void load(const nlohmann::json& state, CardContext& card) override;
    void save(nlohmann::json& state) const override;

private:
    int firstFree() const;

    int capacity_ = 100;
    std::map<int, wire::CardMemo> memos_;
};

} // namespace korven::cardsim
