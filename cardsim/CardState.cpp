/*
 * Turns the "card" object of the state document into settings and context and back, and moves the
 * whole document between memory and disk. Loading sets the plain keys first and then goes through
 * setMmiText(), so the version and SIM mask follow from the MMI text whenever it parses. Reading
 * and writing files is separate from the card section, which lets the caller keep other keys in
 * the same document.
 */
#include "cardsim/CardState.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace korven::cardsim {

// Looks at the first "ver" only and takes one version digit, any separator and two mask digits.
// "ver2,05" gives version 2, mask 5; "ver1,01" gives 101, mask 1; "ver2,16" is refused.
std::optional<MmiVersion> parseMmiText(const std::string& text) {
    auto at = text.find("ver");
    if (at == std::string::npos || at + 6 > text.size()) return std::nullopt;
    const char* p = text.data() + at + 3;
    if (p[0] != '1' && p[0] != '2') return std::nullopt;
    // With a single mask digit at the end of the text, p[3] is the string's terminating NUL, which
    // fails the digit test.
    if (p[2] < '0' || p[2] > '9' || p[3] < '0' || p[3] > '9') return std::nullopt;
    MmiVersion result{p[0] - '0', (p[2] - '0') * 10 + (p[3] - '0')};
    if (result.simMask > 15) return std::nullopt;
    if (result.version == 1 && result.simMask == 1) result = {101, 1};
    return result;
}

// Text that doesn't parse is still stored, but the version and mask keep their earlier values.
void setMmiText(CardContext& card, const std::string& text) {
    card.mmiText = text;
    if (auto parsed = parseMmiText(text)) {
        card.mmiVersion = parsed->version;
        card.simMask = parsed->simMask;
    }
}

namespace {
// A missing key counts as success and leaves into untouched, which is how defaults survive. Only a
// value that can't be converted sets error.
template <typename T>
bool readKey(const nlohmann::json& section, const char* key, T& into, std::string& error) {
    auto it = section.find(key);
    if (it == section.end()) return true;
    try {
        into = it->get<T>();
        return true;
    } catch (const nlohmann::json::exception&) {
        error = std::string("card.") + key + " has the wrong type";
        return false;
    }
}
} // namespace

std::optional<std::string> loadCardSection(const nlohmann::json& doc, CardSettings& settings, CardContext& card) {
    if (!doc.is_object()) return "the state file is not a JSON object";
    auto it = doc.find("card");
    if (it == doc.end()) {
        // Even without a card object the version, mask and echo must be derived from the defaults.
        setMmiText(card, card.mmiText);
        card.echo = settings.echoAtStart;
        return std::nullopt;
    }
    if (!it->is_object()) return "card is not an object";
    const auto& section = *it;
    std::string error;
    std::string mmiText = card.mmiText;
    // The chain stops at the first bad key, so error names that one; keys before it have already
    // been applied.
    bool ok = readKey(section, "friendlyName", settings.friendlyName, error) &&
              readKey(section, "baud", settings.baud, error) && readKey(section, "echo", settings.echoAtStart, error) &&
              readKey(section, "register", settings.registerForDiscovery, error) &&
              readKey(section, "simMask", card.simMask, error) && readKey(section, "mmiText", mmiText, error) &&
              readKey(section, "charset", card.charset, error) &&
              readKey(section, "verboseErrors", card.verboseErrors, error) &&
              readKey(section, "activeSim", card.activeSim, error);
    if (!ok) return error;
    if (settings.baud < 0) return "card.baud must not be negative";
    if (card.simMask < 0 || card.simMask > 15) return "card.simMask must be 0 ... 15";
    // Runs after simMask is read, so a mask in the text wins: simMask 3 with "ver2,05" ends as 5.
    // The stored mask counts only when the text doesn't parse.
    setMmiText(card, mmiText);
    card.echo = settings.echoAtStart;
    return std::nullopt;
}

void saveCardSection(nlohmann::json& doc, const CardSettings& settings, const CardContext& card) {
    // Creates the object if it is missing and otherwise overwrites single keys, so unknown ones
    // stay. The version is not stored, as loading derives it from mmiText.
    auto& section = doc["card"];
    section["friendlyName"] = settings.friendlyName;
    section["baud"] = settings.baud;
    section["echo"] = settings.echoAtStart;
    section["register"] = settings.registerForDiscovery;
    section["mmiText"] = card.mmiText;
    section["simMask"] = card.simMask;
    section["charset"] = card.charset;
    section["verboseErrors"] = card.verboseErrors;
    section["activeSim"] = card.activeSim;
}

std::optional<nlohmann::json> readStateFile(const std::filesystem::path& file, std::string* why) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return nlohmann::json::object();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (why) *why = file.string() + ": cannot read";
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The false turns off exceptions; a syntax error yields a discarded value instead.
    auto doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_discarded()) {
        if (why) *why = file.string() + ": not valid JSON";
        return std::nullopt;
    }
    if (!doc.is_object()) {
        if (why) *why = file.string() + ": not a JSON object";
        return std::nullopt;
    }
    return doc;
}

bool writeStateFile(const std::filesystem::path& file, const nlohmann::json& doc, std::string* why) {
    // Write beside, then rename: a crash never leaves half a state file.
    std::filesystem::path temp = file;
    // Appends to the name, not as a new path part: "a.json" becomes "a.json.tmp" in the same
    // folder, so the rename stays within one file system.
    temp += ".tmp";
    {
        // The inner block closes the stream, and with it flushes the buffer, before the rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << doc.dump(2) << "\n";
        if (!out) {
            if (why) *why = temp.string() + ": cannot write";
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        if (why) *why = file.string() + ": " + ec.message();
        return false;
    }
    return true;
}

} // namespace korven::cardsim
