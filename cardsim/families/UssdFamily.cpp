/*
 * Answers AT+CUSD from a table of codes, each holding a node with text, form, result and an
 * optional menu of further nodes. `handle` checks the command and passes the decoded text to
 * `request`, which picks a node, replies OK at once and schedules the answer that `ussdAnswerLine`
 * formats. `pending_` marks the request still awaiting its answer and `open_` the menu waiting for
 * a reply; the two are not set together. `control` edits the table or ends the session, while
 * `load` and `save` carry the table, delay and invalid-reply text but no session state.
 */
#include "cardsim/families/UssdFamily.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "cardsim/wire/UssdText.h"

namespace korven::cardsim {
namespace {

constexpr int kDcsGsm7 = 15;
constexpr int kDcsUcs2 = 72;
constexpr const char* kForms[] = {"text", "packed", "unpacked", "ucs2"};
constexpr const char* kResults[] = {"answer", "silent", "terminated", "error", "timeout"};

// N is deduced from the array, so adding a word to a table needs no change here. The match is
// exact and case-sensitive.
template <std::size_t N>
bool oneOf(const std::string& word, const char* const (&names)[N]) {
    return std::find(std::begin(names), std::end(names), word) != std::end(names);
}

std::string upperHex(const wire::Bytes& bytes) {
    std::string hex = wire::toHex(bytes);
    // The cast to unsigned char matters because `std::toupper` is undefined for negative char
    // values.
    for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return hex;
}

// Builds a node and, by recursion, its whole menu tree. Absent keys keep the defaults of
// `UssdNode`.
UssdNode nodeFromJson(const nlohmann::json& j) {
    UssdNode node;
    node.text = j.value("text", std::string());
    node.form = j.value("form", node.form);
    node.result = j.value("result", node.result);
    if (j.contains("dcs")) node.dcs = j.at("dcs").get<int>();
    // An unknown word must stop here: `ussdAnswerLine` only compares strings, so a misspelt form
    // would quietly be sent as plain text.
    if (!oneOf(node.form, kForms)) throw std::runtime_error("ussd: unknown form " + node.form);
    if (!oneOf(node.result, kResults)) throw std::runtime_error("ussd: unknown result " + node.result);
    if (j.contains("menu"))
        for (const auto& [reply, child] : j.at("menu").items()) node.menu[reply] = nodeFromJson(child);
    return node;
}

// Mirror of `nodeFromJson`. A coding or menu is written only when present, so a reloaded node
// still tells "no coding given" from an explicit number.
nlohmann::json nodeToJson(const UssdNode& node) {
    nlohmann::json j = {{"text", node.text}, {"form", node.form}, {"result", node.result}};
    if (node.dcs) j["dcs"] = *node.dcs;
    if (!node.menu.empty()) {
        j["menu"] = nlohmann::json::object();
        for (const auto& [reply, child] : node.menu) j["menu"][reply] = nodeToJson(child);
    }
    return j;
}

UssdNode textNode(std::string text, std::string form = "text") {
    UssdNode node;
    node.text = std::move(text);
    node.form = std::move(form);
    return node;
}

// The codes a new family starts with, until a loaded state brings its own. *200# is the one with a
// menu: reply "1" gives plain text, reply "2" packed septets.
std::map<std::string, UssdNode> defaultCodes() {
    std::map<std::string, UssdNode> codes;
    codes["*100#"] = textNode("Your balance is 12.50 CNY.");
    codes["*101#"] = textNode("余额 12.50 元", "ucs2");
    codes["*102#"] = textNode("Balance 12.50 CNY", "packed");
    UssdNode menu = textNode("1 Balance\n2 Bonus");
    menu.menu["1"] = textNode("Your balance is 12.50 CNY.");
    menu.menu["2"] = textNode("Bonus: 100 MB", "packed");
    codes["*200#"] = menu;
    return codes;
}

// "packed:15" -> form and coding; nullopt for an unknown form.
std::optional<std::pair<std::string, std::optional<int>>> formWord(const std::string& word) {
    // Without a colon `find` gives npos, and `substr(0, npos)` is then the whole word, so "packed"
    // yields the form and an empty coding. "packed:300" is refused because the coding must fit 0
    // to 255.
    const auto colon = word.find(':');
    std::string form = word.substr(0, colon);
    if (!oneOf(form, kForms)) return std::nullopt;
    if (colon == std::string::npos) return std::pair{form, std::optional<int>()};
    const auto dcs = wire::parseInt(std::string_view(word).substr(colon + 1));
    if (!dcs || *dcs < 0 || *dcs > 255) return std::nullopt;
    return std::pair{form, dcs};
}

// Rebuilds a text that was split into words: with from = 3, "ussd-code *100# text Hello there"
// gives "Hello there".
std::string joined(const std::vector<std::string>& words, std::size_t from) {
    std::string text;
    for (std::size_t i = from; i < words.size(); ++i) text += (i > from ? " " : "") + words[i];
    return text;
}

}  // namespace

std::string ussdAnswerLine(const UssdNode& node, const CardContext& card) {
    // These three results carry a bare status number, so they return before text, form and menu
    // are looked at.
    if (node.result == "terminated") return "\r\n+CUSD: 2\r\n";
    if (node.result == "error") return "\r\n+CUSD: 4\r\n";
    if (node.result == "timeout") return "\r\n+CUSD: 5\r\n";
    const std::u16string text = wire::fromUtf8(node.text);
    std::string str;
    int dcs = kDcsGsm7;
    if (node.form == "packed") {
        str = upperHex(wire::packUssdSeptets(wire::gsmSeptets(text)));
    } else if (node.form == "unpacked") {
        str = upperHex(wire::gsmSeptets(text));
    } else if (node.form == "ucs2") {
        str = wire::ucs2Hex(text);
        dcs = kDcsUcs2;
    } else if (card.charset == "UCS2") {
        // Text form follows the card's character set, but the coding stays 15 even when the string
        // itself is UCS2 hex.
        str = wire::ucs2Hex(text);
    } else {
        // The round trip through GSM septets makes the plain text show what that alphabet
        // conversion leaves of it.
        str = wire::toUtf8(wire::textOfSeptets(wire::gsmSeptets(text)));
    }
    // 1 tells the host that a reply is expected, 0 that the exchange is complete. The node's own
    // coding replaces only the printed number: form ucs2 with dcs 15 still sends UCS2 hex,
    // followed by 15.
    const int m = node.menu.empty() ? 0 : 1;
    return "\r\n+CUSD: " + std::to_string(m) + ",\"" + str + "\"," + std::to_string(node.dcs.value_or(dcs)) + "\r\n";
}

UssdFamily::UssdFamily() : codes_(defaultCodes()) {}

std::optional<std::string> UssdFamily::handle(std::string_view line, CardContext& card, CardOutput& out) {
    std::string_view rest = line;
    if (!wire::consumePrefix(rest, "AT+CUSD")) return std::nullopt;
    if (rest == "?") return replyWithOk("+CUSD: " + std::to_string(presentation_));
    // This test has to come before the "=" prefix is consumed, since "=?" begins with it too.
    if (rest == "=?") return replyWithOk("+CUSD: (0-2)");
    if (!wire::consumePrefix(rest, "=")) return replyError();
    const auto args = wire::splitArgs(rest);
    if (!args || args->size() > 3) return replyCme(card, 4);
    const auto n = args->empty() ? std::optional<int>(0) : wire::parseInt((*args)[0].text);
    if (!n || *n < 0 || *n > 2) return replyCme(card, 4);
    if (*n == 2) {
        // The session ends here; an answer still on its way is dropped.
        pending_ = 0;
        open_.reset();
        return replyOk();
    }
    // Stored before the checks on the request itself, so a new <n> takes effect even when the code
    // after it is refused.
    presentation_ = *n;
    if (args->size() < 2) return replyOk();
    // One request at a time, as the network takes them.
    if (pending_) return replyCme(card, 3);
    // The third argument must be a number but does not choose the decoding; the card's character
    // set does. Under UCS2, "002A0031003000300023" is read as *100#.
    if (args->size() == 3 && !wire::parseInt((*args)[2].text)) return replyCme(card, 4);
    std::optional<std::u16string> text =
        card.charset == "UCS2" ? wire::fromUcs2Hex((*args)[1].text) : wire::fromUtf8((*args)[1].text);
    if (!text || text->empty()) return replyCme(card, 4);
    return request(wire::toUtf8(*text), card, out);
}

std::string UssdFamily::request(const std::string& text, CardContext& card, CardOutput& out) {
    UssdNode node;
    // While a menu is open the text counts as a reply, not as a code: *100# sent then gets
    // `invalidReply_` unless the menu lists it. That fallback node has no menu, so a wrong choice
    // also closes the session.
    if (open_) {
        const auto it = open_->menu.find(text);
        node = it != open_->menu.end() ? it->second : textNode(invalidReply_);
        // Reset only after the node has been copied, because `it` points into this menu.
        open_.reset();
    } else if (const auto it = codes_.find(text); it != codes_.end()) {
        node = it->second;
    } else {
        node.result = "error";  // the network knows no such code
    }
    const unsigned id = nextRequest_++;
    pending_ = id;
    if (node.result == "silent") return replyOk();  // held until AT+CUSD=2
    // The node is captured by value, so control edits made during the delay don't alter this
    // answer. The card is captured by reference: its character set is read when the answer falls
    // due, and it must outlive the callback.
    out.unsolicitedLater(delayMs_, [this, id, node, &card]() -> std::string {
        if (pending_ != id) return {};
        pending_ = 0;
        // The menu opens even if `presentation_` is 0 and the answer is hidden. Results other than
        // "answer" leave no session open.
        if (node.result == "answer" && !node.menu.empty()) open_ = node;
        return presentation_ ? ussdAnswerLine(node, card) : std::string();
    });
    return replyOk();
}

std::optional<std::string> UssdFamily::control(const std::vector<std::string>& args, CardContext&, CardOutput& out) {
    if (args.empty() || !args[0].starts_with("ussd-")) return std::nullopt;
    const std::string& verb = args[0];
    if (verb == "ussd-code" || verb == "ussd-option") {
        const bool option = verb == "ussd-option";
        const std::size_t formAt = option ? 3 : 2;
        // At least one word of text must follow the form, so ussd-code needs four words and
        // ussd-option five.
        const auto form = args.size() > formAt + 1 ? formWord(args[formAt]) : std::nullopt;
        if (!form) {
            return std::string(option ? "usage: ussd-option CODE REPLY text|packed|unpacked|ucs2[:DCS] TEXT..."
                                      : "usage: ussd-code CODE text|packed|unpacked|ucs2[:DCS] TEXT...");
        }
        if (option && !codes_.count(args[1])) return "error: no code " + args[1];
        // An option is set directly under a top-level code, and `[]` creates the entry if it is
        // new.
        UssdNode& node = option ? codes_[args[1]].menu[args[2]] : codes_[args[1]];
        node.text = joined(args, formAt + 1);
        node.form = form->first;
        node.dcs = form->second;
        node.result = "answer";
        // Redefining a code discards its old replies, so its options have to be added again
        // afterwards. Redefining an option keeps any menu below it.
        if (!option) node.menu.clear();
        out.saveState();
        // The preview uses a default `CardContext`, so it does not follow the live card's
        // character set.
        return ussdAnswerLine(node, CardContext{});
    }
    if (verb == "ussd-result") {
        if (args.size() != 3 || !oneOf(args[2], kResults))
            return std::string("usage: ussd-result CODE answer|silent|terminated|error|timeout");
        codes_[args[1]].result = args[2];
        out.saveState();
        return args[2];
    }
    if (verb == "ussd-remove") {
        // `erase` both removes the code and reports whether it existed; 0 leads to the usage text.
        if (args.size() != 2 || !codes_.erase(args[1])) return std::string("usage: ussd-remove CODE (a known one)");
        out.saveState();
        return std::string("removed");
    }
    if (verb == "ussd-delay") {
        const auto ms = args.size() == 2 ? wire::parseInt(args[1]) : std::nullopt;
        if (!ms || *ms < 0) return std::string("usage: ussd-delay MS");
        delayMs_ = *ms;
        out.saveState();
        return std::to_string(delayMs_);
    }
    if (verb == "ussd-session") return std::string(pending_ ? "pending" : open_ ? "open" : "none");
    if (verb == "ussd-end") {
        if (!pending_ && !open_) return std::string("error: no session");
        // As with AT+CUSD=2, clearing the id silences an answer already scheduled; here the host
        // is also told with +CUSD: 2.
        pending_ = 0;
        open_.reset();
        out.unsolicited("\r\n+CUSD: 2\r\n");
        return std::string("ended");
    }
    return std::nullopt;
}

void UssdFamily::load(const nlohmann::json& state, CardContext&) {
    const auto it = state.find("ussd");
    if (it == state.end()) return;
    delayMs_ = it->value("delayMs", delayMs_);
    invalidReply_ = it->value("invalidReply", invalidReply_);
    if (it->contains("codes")) {
        // A "codes" key replaces the table entirely, built-in codes included; without it they
        // stay.
        codes_.clear();
        for (const auto& [code, node] : it->at("codes").items()) codes_[code] = nodeFromJson(node);
    }
}

void UssdFamily::save(nlohmann::json& state) const {
    nlohmann::json codes = nlohmann::json::object();
    for (const auto& [code, node] : codes_) codes[code] = nodeToJson(node);
    state["ussd"] = {{"delayMs", delayMs_}, {"invalidReply", invalidReply_}, {"codes", codes}};
}

}  // namespace korven::cardsim
