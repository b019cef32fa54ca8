#pragma once
// The core's part of the state file: the "card" object. Families keep their
// own keys beside it (CommandFamily::load/save).
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "cardsim/CommandFamily.h"

namespace korven::cardsim {

struct CardSettings {
    std::string friendlyName = "QlxModem AT Port";  // registry name; discovery matches "QlxModem"
    int baud = 115200;                              // output pacing, 10 bits a byte; 0 = unpaced
    bool echoAtStart = true;                        // echo after power-up (ATE changes are not kept)
    bool registerForDiscovery = true;
};

struct MmiVersion {
    int version;  // 1, 2 or 101
    int simMask;  // 0 ... 15
};

// Reads "verV,MM" (or "verV:MM") the way the program's handshake does; nullopt
// when the text has no "ver" or the version/mask is out of range. Version 1
// with mask 1 is the old single-SIM card: version 101 (the card still has SIM1).
std::optional<MmiVersion> parseMmiText(const std::string& text);

// Applies the "card" object of doc (missing keys keep their defaults).
// Returns an error text for a key of the wrong type.
std::optional<std::string> loadCardSection(const nlohmann::json& doc, CardSettings& settings, CardContext& card);
void saveCardSection(nlohmann::json& doc, const CardSettings& settings, const CardContext& card);
// Sets mmiText and what follows from it.
void setMmiText(CardContext& card, const std::string& text);

// Whole-file I/O. A missing file reads as an empty object.
std::optional<nlohmann::json> readStateFile(const std::filesystem::path& file, std::string* why);
bool writeStateFile(const std::filesystem::path& file, const nlohmann::json& doc, std::string* why);

} // namespace korven::cardsim
