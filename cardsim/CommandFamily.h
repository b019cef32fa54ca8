#pragma once
// The simulated card answers each command family with its own handler; the
// core (pseudo-terminal, echo, pacing, control socket, state file) stays
// apart from the line protocol so new families are added without touching it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace korven::cardsim {

// What every family may read or change of the card as a whole.
struct CardContext {
    std::string mmiText = "ver2,05";  // answer text of AT##MMIREADY?
    int mmiVersion = 2;               // parsed from mmiText: 1, 2 or 101
    int simMask = 1;                  // bit n-1 set: SIM n present
    int activeSim = 0;                // AT+SSYS index, 0 = SIM1
    bool echo = true;                 // ATE1 (a real card starts echoing)
    std::string charset = "GSM";      // AT+CSCS
    bool verboseErrors = false;       // AT+CMEE=1: +CME ERROR: <n> instead of ERROR
};

// Ways back to the line while a family handles something.
class CardOutput {
public:
    // Sends bytes as an unsolicited result (the caller adds "\r\n" framing).
    virtual void unsolicited(const std::string& bytes) = 0;
    // After this reply, collect raw text up to Ctrl-Z (0x1A) or Esc (0x1B)
    // and hand it to onText; what it returns is sent as the final reply.
    // cancelled is true for Esc.
    virtual void expectText(std::function<std::string(const std::string& text, bool cancelled)> onText) = 0;
    // Writes the state file now (after a change the card would keep).
    virtual void saveState() = 0;
    // Sends what produce returns, delayMs from now, as unsolicited output
    // (nothing when it returns ""): an answer the network gives later, which
    // the family may withdraw meanwhile. Without a timer it goes at once.
    virtual void unsolicitedLater(int delayMs, std::function<std::string()> produce) {
        (void)delayMs;
        const std::function<std::string()> now = std::move(produce);
        unsolicited(now());
    }

protected:
    ~CardOutput() = default;
};

class CommandFamily {
public:
    virtual ~CommandFamily() = default;
    virtual std::string_view name() const = 0;
    // line: one command without its "\r", as typed (case kept). Returns the
    // whole reply bytes including the final result, or nullopt when the line
    // is not this family's.
    virtual std::optional<std::string> handle(std::string_view line, CardContext& card, CardOutput& out) = 0;
    // A control-channel command (split into words). Returns the text to
    // answer on the control channel, or nullopt when not this family's.
    virtual std::optional<std::string> control(const std::vector<std::string>& args, CardContext& card,
                                               CardOutput& out) {
        (void)args; (void)card; (void)out;
        return std::nullopt;
    }
    // The family's part of the state file (the whole document is given;
    // each family reads and writes only its own keys).
    virtual void load(const nlohmann::json& state, CardContext& card) = 0;
    virtual void save(nlohmann::json& state) const = 0;
};

// Reply framing of a card in verbose mode (ATV1).
inline std::string replyOk() { return "\r\nOK\r\n"; }
inline std::string replyError() { return "\r\nERROR\r\n"; }
inline std::string replyWithOk(std::string_view info) { return "\r\n" + std::string(info) + "\r\n\r\nOK\r\n"; }
inline std::string replyCme(const CardContext& card, int code) {
    return card.verboseErrors ? "\r\n+CME ERROR: " + std::to_string(code) + "\r\n" : replyError();
}
inline std::string replyCms(const CardContext& card, int code) {
    return card.verboseErrors ? "\r\n+CMS ERROR: " + std::to_string(code) + "\r\n" : replyError();
}

} // namespace korven::cardsim
