#pragma once
// The control channel's wire form: the client sends one JSON array of words
// and a newline, the card answers one JSON object {"ok": bool, "reply": text}
// and a newline, then closes the connection.
#include <optional>
#include <string>
#include <vector>

namespace korven::cardsim {

struct ControlAnswer {
    bool ok = false;
    std::string reply;
};

std::string encodeControlRequest(const std::vector<std::string>& words);
std::optional<std::vector<std::string>> decodeControlRequest(const std::string& line);
std::string encodeControlAnswer(const ControlAnswer& answer);
std::optional<ControlAnswer> decodeControlAnswer(const std::string& line);

// Client side: connects, sends, waits up to timeoutMs for the answer. A
// connection or protocol failure is an answer with ok false and the reason.
ControlAnswer callControl(const std::string& socketPath, const std::vector<std::string>& words, int timeoutMs = 5000);

} // namespace korven::cardsim
