#pragma once
// USSD (3GPP TS 27.007 +CUSD): AT+CUSD=1,"code",15 answers OK, and the
// network's answer follows later as an unsolicited +CUSD, in the form the
// state asks for (text in the character set, packed or unpacked septets as
// hex, UCS2). A menu keeps the network's session open for a reply;
// AT+CUSD=2 ends it. State key: "ussd" (see docs/cardsim.md).
#include <map>
#include <optional>

#include "cardsim/CommandFamily.h"

namespace korven::cardsim {

// What the network answers to one code or reply.
struct UssdNode {
    std::string text;  // UTF-8
    std::string form = "text";  // text | packed | unpacked | ucs2
    std::optional<int> dcs;  // written instead of the form's own
    std::string result = "answer";  // answer | silent | terminated | error | timeout
    std::map<std::string, UssdNode> menu;  // replies the network waits for
};

// The +CUSD result the card sends for node in its character set.
std::string ussdAnswerLine(const UssdNode& node, const CardContext& card);

class UssdFamily final : public CommandFamily {
public:
    UssdFamily();
    std::string_view name() const override { return "ussd"; }
    std::optional<std::string> handle(std::string_view line, CardContext& card, CardOutput& out) override;
    // ussd-code CODE FORM[:DCS] TEXT... | ussd-option CODE REPLY FORM[:DCS] TEXT... |
    // ussd-result CODE RESULT | ussd-remove CODE | ussd-delay MS | ussd-session | ussd-end
    std::optional<std::string> control(const std::vector<std::string>& args, CardContext& card,
                                       CardOutput& out) override;
    void load(const nlohmann::json& state, CardContext& card) override;
    void save(nlohmann::json& state) const override;

private:
    std::string request(const std::string& text, CardContext& card, CardOutput& out);

    std::map<std::string, UssdNode> codes_;
    int delayMs_ = 300;
    std::string invalidReply_ = "Invalid choice";
    int presentation_ = 1;  // <n> of AT+CUSD: 0 hides the answers
    std::optional<UssdNode> open_;  // the menu the network waits on
    unsigned pending_ = 0;  // the request whose answer is still due
    unsigned nextRequest_ = 1;
};

}  // namespace korven::cardsim
