#pragma once
// The card's phonebooks: card memory ("ME") and SIM1..SIM4 ("SM" of the SIM
// chosen with AT+SSYS), through the 27.007 commands +CPBS, +CPBR and +CPBW
// in the GSM or UCS2 character set, and the card-memory records with every
// field through AT##MMI70 (ranged read) and AT##MMI71 (write).
// State key: "phonebook".
#include <map>
#include <string>

#include "cardsim/CommandFamily.h"
#include "cardsim/wire/CardRecords.h"

namespace korven::cardsim {

struct PhonebookStorage {
    int capacity = 0;
    int nameLength = 0;    // characters
    int numberLength = 0;  // characters
    std::map<int, wire::CardContact> entries;  // by index 1..capacity

    int firstFree() const;
};

// SIM slot n (1..4) is there when bit n-1 of the mask is set; a card that
// reports mask 0 has the one SIM of slot 1.
bool simPresent(const CardContext& card, int slot);

class PhonebookFamily final : public CommandFamily {
public:
    PhonebookFamily();
    std::string_view name() const override { return "phonebook"; }
    std::optional<std::string> handle(std::string_view line, CardContext& card, CardOutput& out) override;
    void load(const nlohmann::json& state, CardContext& card) override;
    void save(nlohmann::json& state) const override;

private:
    // The storage +CPBS selected now; null with the CME error code when the
    // selected SIM is not there.
    PhonebookStorage* selected(const CardContext& card, int& error);
    std::string selectedName() const { return selectedMemory_ ? "ME" : "SM"; }

    std::optional<std::string> handleSelect(std::string_view args, CardContext& card);
    std::optional<std::string> handleRead(std::string_view args, CardContext& card);
    std::optional<std::string> handleWrite(std::string_view args, CardContext& card, CardOutput& out);
    std::string handleMemoryRead(std::string_view args, CardContext& card);
    std::string handleMemoryWrite(std::string_view hex, CardContext& card, CardOutput& out);

    PhonebookStorage memory_;
    PhonebookStorage sims_[4];
    bool selectedMemory_ = true;
};

} // namespace korven::cardsim
