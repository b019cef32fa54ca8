/*
 * Simulates the card's SMS side: five message storages, the settings around them and the commands
 * that use both. handle serves the AT lines of the host, and control serves test verbs that put
 * messages in or send unsolicited lines, so a message made by control can be listed, read or
 * deleted through handle. The first +CPMS choice decides where list, read and delete work, the
 * second where sent messages are kept. Sending takes two steps, since the PDU arrives after the
 * prompt through a callback. An entry holds either a PDU or a report digit, and a digit of -1
 * marks the PDU kind. load and save carry storages and most settings through JSON.
 */
#include "cardsim/families/SmsFamily.h"

#include <cctype>
#include <charconv>
#include <ctime>

#include "cardsim/families/SmsCardPdu.h"

namespace korven::cardsim {
namespace {

// 27.005 clause 3.2.5 <err> values the card uses.
constexpr int kCmsNotAllowed = 302;
constexpr int kCmsInvalidPdu = 304;
constexpr int kCmsSimNotInserted = 310;
constexpr int kCmsInvalidIndex = 321;
constexpr int kCmsMemoryFull = 322;

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The view changes only on a match, which lets handle try one command name after another on it.
bool consume(std::string_view& text, std::string_view prefix) {
    if (text.substr(0, prefix.size()) != prefix) return false;
    text.remove_prefix(prefix.size());
    return true;
}

std::optional<int> number(std::string_view text, int low, int high) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    // After leading spaces the complete text has to be one number within the bounds: "3x", an
    // empty text and an overflowing value give no result.
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

// There is at least one field, an empty one for an empty text, so callers may read the first
// without a test. "1,,3" gives three fields, the middle one blank.
std::vector<std::string_view> fields(std::string_view text) {
    std::vector<std::string_view> out;
    for (;;) {
        const auto comma = text.find(',');
        out.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos) return out;
        text.remove_prefix(comma + 1);
    }
}

std::string_view unquote(std::string_view s) {
    // Text without a quote at both ends is returned unchanged, so a name is accepted with or
    // without quotes.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}

bool isHexPdu(std::string_view s) {
    // Demands full octets and at least two of them, the least that can hold a service-centre
    // length and one octet behind it.
    if (s.size() < 4 || s.size() % 2) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// A card with SIM mask 0 still has the one SIM of slot 1.
bool simPresent(const CardContext& card, int slot) {
    const int mask = card.simMask == 0 ? 1 : card.simMask;
    // Mask 6 is binary 110, so slots 2 and 3 are present.
    return slot >= 1 && slot <= 4 && (mask >> (slot - 1)) & 1;
}

std::string join(const std::vector<std::string>& args, std::size_t from) {
    std::string text;
    // Control arguments arrive split into words; the message text is put together again with one
    // space between them.
    for (std::size_t i = from; i < args.size(); ++i) text += (i > from ? " " : "") + args[i];
    return text;
}

} // namespace

// Gives the lowest gap within the capacity, or 0 when there is none. Entries that load kept above
// the capacity do not take up a slot here.
int SmsStorage::freeIndex() const {
    for (int i = 1; i <= capacity; ++i)
        if (!messages.count(i)) return i;
    return 0;
}

// Looked up on each use and not remembered, so a change of the active SIM takes effect with the
// next command. Null means that the SIM is missing, and callers have to test for it.
SmsStorage* SmsFamily::storage(int store, const CardContext& card) {
    if (store == Memory) return &memory_;
    return simPresent(card, card.activeSim + 1) ? &sims_[static_cast<std::size_t>(card.activeSim)] : nullptr;
}

std::optional<int> SmsFamily::storeOf(std::string_view quotedName) const {
    const std::string name = upper(unquote(quotedName));
    // The card memory answers only to the name it has now: a card set to BM refuses ME.
    if (name == (memoryIsBm_ ? "BM" : "ME")) return Memory;
    if (name == "SM") return Sim;
    return std::nullopt;
}

std::string SmsFamily::storeName(int store) const { return store == Sim ? "SM" : (memoryIsBm_ ? "BM" : "ME"); }

std::string SmsFamily::cpmsCounts(const CardContext& card) {
    std::string text;
    for (std::size_t i = 0; i < 3; ++i) {
        const SmsStorage* s = storage(selected_[i], card);
        // A storage whose SIM is missing counts as 0 used of 0, so the reply keeps its six
        // numbers.
        text += (i ? "," : "") + std::to_string(s ? s->used() : 0) + "," + std::to_string(s ? s->capacity : 0);
    }
    return text;
}

std::string SmsFamily::handleCpms(std::string_view rest, CardContext& card) {
    if (rest == "=?") {
        const std::string names = "(\"" + storeName(Memory) + "\",\"SM\")";
        return replyWithOk("+CPMS: " + names + "," + names + "," + names);
    }
    if (rest == "?") {
        std::string text = "+CPMS: ";
        for (std::size_t i = 0; i < 3; ++i) {
            const SmsStorage* s = storage(selected_[i], card);
            text += (i ? ",\"" : "\"") + storeName(selected_[i]) + "\"," + std::to_string(s ? s->used() : 0) + "," +
                    std::to_string(s ? s->capacity : 0);
        }
        return replyWithOk(text);
    }
    if (!consume(rest, "=")) return replyError();
    const auto names = fields(rest);
    if (names.size() > 3) return replyCms(card, kCmsNotAllowed);
    // Works on a copy, so a bad second or third name leaves the old selection whole. Storages not
    // named keep their choice: from ME, ME, ME the command with only "SM" gives SM, ME, ME.
    std::array<int, 3> chosen = selected_;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto store = storeOf(names[i]);
        if (!store) return replyCms(card, kCmsNotAllowed);
        if (!storage(*store, card)) return replyCms(card, kCmsSimNotInserted);
        chosen[i] = *store;
    }
    selected_ = chosen;
    return replyWithOk("+CPMS: " + cpmsCounts(card));
}

std::string SmsFamily::handleList(std::string_view rest, CardContext& card) {
    // Listing, reading and sending exist for PDU mode only; after AT+CMGF=1 they are refused.
    if (mode_ != 0) return replyCms(card, kCmsNotAllowed);
    // Without an argument the list is unfiltered, since 4 stands for any status.
    int filter = 4;
    if (consume(rest, "=")) {
        if (rest == "?") return replyWithOk("+CMGL: (0-4)");
        const auto f = number(rest, 0, 4);
        if (!f) return replyCms(card, kCmsNotAllowed);
        filter = *f;
    } else if (!rest.empty()) {
        return replyError();
    }
    SmsStorage* s = storage(selected_[0], card);
    if (!s) return replyCms(card, kCmsSimNotInserted);
    std::string reply = "\r\n";
    for (auto& [index, m] : s->messages) {
        if (filter != 4 && m.status != filter) continue;
        // A report entry has no PDU, so its digit takes the place of the length and no second line
        // follows.
        if (m.reportDigit >= 0) {
            reply += "+CMGL: " + std::to_string(index) + "," + std::to_string(m.status) + "," +
                     std::to_string(m.reportDigit) + "\r\n";
        } else {
            reply += "+CMGL: " + std::to_string(index) + "," + std::to_string(m.status) + ",," +
                     std::to_string(sms::tpduLength(m.pdu)) + "\r\n" + m.pdu + "\r\n";
        }
        // Changed after the line was built: this listing still shows status 0 and the next one
        // shows 1.
        if (m.status == 0) m.status = 1;  // listed: now read
    }
    return reply + "\r\nOK\r\n";
}

std::string SmsFamily::handleRead(std::string_view rest, CardContext& card, CardOutput& out) {
    if (mode_ != 0) return replyCms(card, kCmsNotAllowed);
    if (!consume(rest, "=")) return replyError();
    // The upper bound does not depend on the capacity, so an entry that load kept above it can
    // still be read.
    const auto index = number(rest, 0, 100000);
    SmsStorage* s = storage(selected_[0], card);
    if (!s) return replyCms(card, kCmsSimNotInserted);
    if (!index || !s->messages.count(*index)) return replyCms(card, kCmsInvalidIndex);
    SmsStored& m = s->messages[*index];
    // Saved before the change below, so the first read reports the message as unread and a later
    // one reports it as read.
    const int status = m.status;
    if (m.status == 0) {
        m.status = 1;
        out.saveState();
    }
    if (m.reportDigit >= 0) return replyWithOk("+CMGR: " + std::to_string(status) + "," + std::to_string(m.reportDigit));
    return replyWithOk("+CMGR: " + std::to_string(status) + ",," + std::to_string(sms::tpduLength(m.pdu)) + "\r\n" +
                       m.pdu);
}

std::string SmsFamily::handleSend(std::string_view rest, CardContext& card, CardOutput& out) {
    if (mode_ != 0) return replyCms(card, kCmsNotAllowed);
    if (!consume(rest, "=")) return replyError();
    // This is the TPDU length the host announces. The PDU that follows must match it exactly.
    const auto length = number(rest, 1, 255);
    if (!length) return replyCms(card, kCmsInvalidPdu);
    const int announced = *length;
    // The callback runs after this method has returned and holds references to card and out, so
    // both have to outlive the wait for the text. The announced length is copied because the local
    // value is gone by then.
    out.expectText([this, announced, &card, &out](const std::string& text, bool cancelled) -> std::string {
        if (cancelled) return "";
        // The hex test comes first because tpduLength and the stoi calls below throw on other
        // text. A matching length of 1 or more also ensures that there is an octet behind the
        // service-centre field.
        if (!isHexPdu(text) || sms::tpduLength(text) != announced) return replyCms(card, kCmsInvalidPdu);
        const int smsc = std::stoi(text.substr(0, 2), nullptr, 16);
        // With a service-centre length of 7 the first octet of the TPDU starts at character 2 + 14
        // = 16.
        const int firstOctet = std::stoi(text.substr(static_cast<std::size_t>(2 + 2 * smsc), 2), nullptr, 16);
        if ((firstOctet & 0x03) != 0x01) return replyCms(card, kCmsInvalidPdu);  // SMS-SUBMIT only
        // Taken only after the PDU has passed, so a refused one uses up no reference. The counter
        // runs from 0 to 255 and then starts again at 0.
        const int reference = nextReference_;
        nextReference_ = (nextReference_ + 1) % 256;
        // Like a phone's outbox, the card keeps what it sent in the write storage.
        if (SmsStorage* s = storage(selected_[1], card)) {
            // Status 3 marks a sent message. With the storage full or its SIM missing no copy is
            // kept, yet the send still succeeds.
            if (const int index = s->freeIndex()) s->messages[index] = {3, upper(text), -1};
        }
        out.saveState();
        return replyWithOk("+CMGS: " + std::to_string(reference));
    });
    // The prompt tells the host to send the PDU; the final reply comes from the callback.
    return "\r\n> ";
}

std::string SmsFamily::handleDelete(std::string_view rest, CardContext& card, CardOutput& out) {
    if (!consume(rest, "=")) return replyError();
    if (rest == "?") return replyWithOk("+CMGD: (1-255),(0-4)");
    const auto parts = fields(rest);
    // The index has to be a valid number even when the flag is above 0 and its value is not used.
    const auto index = number(parts[0], 0, 100000);
    const auto flag = parts.size() > 1 ? number(parts[1], 0, 4) : std::optional<int>(0);
    if (!index || !flag || parts.size() > 2) return replyCms(card, kCmsNotAllowed);
    SmsStorage* s = storage(selected_[0], card);
    if (!s) return replyCms(card, kCmsSimNotInserted);
    if (*flag == 0) {
        // Deleting an index that is not in use is an error here, while a flag that matches no
        // message is answered with OK.
        if (!s->messages.erase(*index)) return replyCms(card, kCmsInvalidIndex);
    } else {
        // 1 read, 2 read and sent, 3 also unsent, 4 all.
        for (auto it = s->messages.begin(); it != s->messages.end();) {
            const int st = it->second.status;
            // Each flag adds to the one before. With statuses 0, 1, 2 and 3 stored, flag 2 drops 1
            // and 3 and keeps 0 and 2; flag 3 leaves only status 0, the unread one.
            const bool drop = *flag == 4 || st == 1 || (*flag >= 2 && st == 3) || (*flag >= 3 && st == 2);
            // erase returns the entry behind the removed one, so the loop must not step on again
            // after it.
            it = drop ? s->messages.erase(it) : std::next(it);
        }
    }
    out.saveState();
    return replyOk();
}

std::optional<std::string> SmsFamily::handle(std::string_view line, CardContext& card, CardOutput& out) {
    // The whole line is turned to capitals, so commands and storage names match in either case.
    // rest points into this local string, so whatever is kept beyond the call has to be copied.
    const std::string command = upper(line);
    std::string_view rest = command;
    if (consume(rest, "AT+CPMS")) return handleCpms(rest, card);
    if (consume(rest, "AT+CMGL")) return handleList(rest, card);
    if (consume(rest, "AT+CMGR")) return handleRead(rest, card, out);
    if (consume(rest, "AT+CMGS")) return handleSend(rest, card, out);
    if (consume(rest, "AT+CMGD")) return handleDelete(rest, card, out);
    if (consume(rest, "AT+CMGF")) {
        if (rest == "?") return replyWithOk("+CMGF: " + std::to_string(mode_));
        if (rest == "=?") return replyWithOk("+CMGF: (0,1)");
        // A line without "=" gives no value and ends in ERROR, as does a mode other than 0 or 1.
        const auto m = consume(rest, "=") ? number(rest, 0, 1) : std::nullopt;
        if (!m) return replyError();
        mode_ = *m;
        return replyOk();
    }
    if (consume(rest, "AT+CNMI")) {
        if (rest == "?") return replyWithOk("+CNMI: " + cnmi_);
        if (rest == "=?") return replyWithOk("+CNMI: (0-3),(0-3),(0-3),(0-2),(0,1)");
        if (!consume(rest, "=") || rest.empty()) return replyError();
        // Blank fields pass and are kept: the setting is stored as text, so "2,,0" is reported
        // back as "2,,0".
        for (auto f : fields(rest))
            if (!f.empty() && !number(f, 0, 3)) return replyCms(card, kCmsNotAllowed);
        cnmi_ = std::string(rest);
        return replyOk();
    }
    if (consume(rest, "AT+CSCA")) {
        if (rest == "?") {
            // The type is not stored but derived from the number: 145 with a leading plus, 129
            // without.
            const bool plus = !serviceCentre_.empty() && serviceCentre_[0] == '+';
            return replyWithOk("+CSCA: \"" + serviceCentre_ + "\"," + (plus ? "145" : "129"));
        }
        if (rest == "=?") return replyOk();
        if (!consume(rest, "=")) return replyError();
        const auto parts = fields(rest);
        const std::string_view number = unquote(parts[0]);
        // 21 characters leave room for a plus and 20 digits. The loop below accepts the plus in
        // first place only.
        bool valid = !number.empty() && number.size() <= 21;
        for (std::size_t i = 0; i < number.size(); ++i)
            valid = valid && (std::isdigit(static_cast<unsigned char>(number[i])) || (i == 0 && number[i] == '+'));
        if (!valid) return replyCms(card, kCmsNotAllowed);
        serviceCentre_ = std::string(number);
        out.saveState();
        return replyOk();
    }
    if (command == "AT+CSAS" || command == "AT+CSAS=0") {
        // Keeps a second copy that a later +CSCA does not touch, and +CRES brings it back into
        // use.
        savedServiceCentre_ = serviceCentre_;
        out.saveState();
        return replyOk();
    }
    if (command == "AT+CRES" || command == "AT+CRES=0") {
        serviceCentre_ = savedServiceCentre_;
        return replyOk();
    }
    if (consume(rest, "AT+CMMS")) {
        if (rest == "?") return replyWithOk("+CMMS: " + std::to_string(cmms_));
        if (rest == "=?") return replyWithOk("+CMMS: (0-2)");
        const auto v = consume(rest, "=") ? number(rest, 0, 2) : std::nullopt;
        if (!v) return replyCms(card, kCmsNotAllowed);
        cmms_ = *v;
        return replyOk();
    }
    if (consume(rest, "AT+CREG")) {
        // The mode set here decides whether a change made by sms-registration is announced; the
        // state itself comes from that verb or from load.
        if (rest == "?") return replyWithOk("+CREG: " + std::to_string(cregMode_) + "," + std::to_string(registration_));
        if (rest == "=?") return replyWithOk("+CREG: (0-2)");
        const auto v = consume(rest, "=") ? number(rest, 0, 2) : std::nullopt;
        if (!v) return replyCme(card, 4);
        cregMode_ = *v;
        return replyOk();
    }
    // An empty optional means that the command is not one of this family.
    return std::nullopt;
}

std::string SmsFamily::timestampNow() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Twelve digits and the terminator fit. The layout yyMMddhhmmss is what timestampField
    // expects, two characters for each field.
    char text[16];
    std::strftime(text, sizeof text, "%y%m%d%H%M%S", &local);
    return text;
}

// "me", "sm" (the active SIM) or "sm1".."sm4".
static SmsStorage* controlStorage(const std::string& name, SmsStorage& memory, std::array<SmsStorage, 4>& sims,
                                  const CardContext& card) {
    // ME and BM both mean the card memory here, whichever name the card uses towards the host.
    const std::string n = upper(name);
    if (n == "ME" || n == "BM") return &memory;
    // Slot 0 stands for an unknown name, and simPresent refuses it, so one test covers bad names
    // and missing SIMs. "sm3" gives slot 3 and the storage at position 2.
    int slot = 0;
    if (n == "SM") slot = card.activeSim + 1;
    else if (n.size() == 3 && n.compare(0, 2, "SM") == 0 && n[2] >= '1' && n[2] <= '4') slot = n[2] - '0';
    return simPresent(card, slot) ? &sims[static_cast<std::size_t>(slot - 1)] : nullptr;
}

std::string SmsFamily::newMessage(const std::vector<std::string>& args, CardContext& card, CardOutput& out,
                                  bool longMessage) {
    // sms-new STORE FROM TEXT... | sms-long STORE FROM PARTS TEXT...
    const std::size_t textAt = longMessage ? 4 : 3;
    // At least one word of text is required, so the arguments read below are there.
    if (args.size() < textAt + 1) return longMessage ? "usage: sms-long STORE FROM PARTS TEXT" : "usage: sms-new STORE FROM TEXT";
    SmsStorage* s = controlStorage(args[1], memory_, sims_, card);
    if (!s) return "no such storage: " + args[1];
    // The host knows a SIM storage only as SM, so the indication says SM even for a message put
    // into sm3.
    const bool memory = s == &memory_;
    const auto count = longMessage ? number(args[3], 2, 255) : std::optional<int>(1);
    if (!count) return "PARTS must be 2..255";
    const auto texts = sms::splitEvenly(sms::utf8ToUtf16(join(args, textAt)), *count);
    // The parts share one reference, which is how a receiver puts them together. It comes from the
    // counter that +CMGS uses; a single message leaves that counter alone.
    const int reference = nextReference_;
    if (longMessage) nextReference_ = (nextReference_ + 1) % 256;
    std::string answer;
    int sequence = 0;
    for (const auto& text : texts) {
        // Looked up anew for each part, since the one before has just taken a slot. Parts may
        // therefore lie apart when the storage has gaps.
        const int index = s->freeIndex();
        if (!index) return answer + "storage full";
        sms::DeliverPart part;
        // The number of parts is taken from the split, not from the request: a text of 5
        // characters asked for in 4 parts gives three, and a header that said four would leave the
        // receiver waiting. Without this the count stays 0 and no header is written.
        if (longMessage) part = {reference, static_cast<int>(texts.size()), ++sequence};
        // Status 0 stores the message as unread, and -1 marks it as an entry with a PDU.
        s->messages[index] = {0, sms::deliverPdu(serviceCentre_, args[2], text, timestampNow(), part), -1};
        const std::string indication = "+CMTI: \"" + (memory ? storeName(Memory) : std::string("SM")) + "\"," +
                                       std::to_string(index);
        out.unsolicited("\r\n" + indication + "\r\n");
        answer += (answer.empty() ? "" : "\n") + indication;
    }
    out.saveState();
    return answer;
}

std::optional<std::string> SmsFamily::control(const std::vector<std::string>& args, CardContext& card,
                                              CardOutput& out) {
    // The first argument is the verb. Wrong use of a known verb is answered with a text, while an
    // unknown verb gives an empty optional, as in handle.
    if (args.empty()) return std::nullopt;
    const std::string& verb = args[0];
    if (verb == "sms-new") return newMessage(args, card, out, false);
    if (verb == "sms-long") return newMessage(args, card, out, true);
    // The message goes straight to the host with its PDU; it is not stored, so no state has to be
    // saved.
    if (verb == "sms-deliver") {
        if (args.size() < 3) return std::string("usage: sms-deliver FROM TEXT");
        const std::string pdu = sms::deliverPdu(serviceCentre_, args[1], sms::utf8ToUtf16(join(args, 2)), timestampNow());
        const std::string line = "+CMT: ," + std::to_string(sms::tpduLength(pdu)) + "\r\n" + pdu;
        out.unsolicited("\r\n" + line + "\r\n");
        return line;
    }
    if (verb == "sms-report") {
        // sms-report RECIPIENT [STATUS [SERVICE-CENTRE|- [REFERENCE]]]
        if (args.size() < 2) return std::string("usage: sms-report RECIPIENT [STATUS [SERVICE-CENTRE|- [REFERENCE]]]");
        const auto status = args.size() > 2 ? number(args[2], 0, 255) : std::optional<int>(0);
        if (!status) return std::string("STATUS must be 0..255");
        // A dash keeps the card's own service centre and still allows a reference to follow.
        const std::string centre = args.size() > 3 && args[3] != "-" ? args[3] : serviceCentre_;
        // A report is about a message sent: by default the last one +CMGS named.
        const auto reference =
            args.size() > 4 ? number(args[4], 0, 255) : std::optional<int>((nextReference_ + 255) % 256);
        // Adding 255 steps the counter back by one within the range: a counter of 6 gives 5, and 0
        // gives 255.
        if (!reference) return std::string("REFERENCE must be 0..255");
        const std::string pdu = sms::statusReportPdu(centre, args[1], *reference, timestampNow(), *status);
        const std::string line = "+CDS: " + std::to_string(sms::tpduLength(pdu)) + "\r\n" + pdu;
        out.unsolicited("\r\n" + line + "\r\n");
        return line;
    }
    // Both verbs place an entry directly, with a status of choice and without telling the host;
    // the answer is the index taken.
    if (verb == "sms-pdu" || verb == "sms-report-entry") {
        // sms-pdu STORE STATUS HEX | sms-report-entry STORE STATUS DIGIT
        if (args.size() != 4) return "usage: " + verb + (verb == "sms-pdu" ? " STORE STATUS HEX" : " STORE STATUS DIGIT");
        SmsStorage* s = controlStorage(args[1], memory_, sims_, card);
        const auto status = number(args[2], 0, 3);
        if (!s || !status) return std::string("bad storage or status");
        SmsStored m{*status, "", -1};
        if (verb == "sms-pdu") {
            // A service-centre length that leaves no octet behind it is refused: "0700" gives 2 -
            // 1 - 7 = -6.
            if (!isHexPdu(args[3]) || sms::tpduLength(args[3]) <= 0) return std::string("bad PDU");
            m.pdu = upper(args[3]);
        } else {
            const auto digit = number(args[3], 0, 9);
            if (!digit) return std::string("DIGIT must be 0..9");
            m.reportDigit = *digit;
        }
        const int index = s->freeIndex();
        if (!index) return std::string("storage full");
        s->messages[index] = m;
        out.saveState();
        return std::to_string(index);
    }
    if (verb == "sms-clear") {
        if (args.size() != 2) return std::string("usage: sms-clear STORE");
        SmsStorage* s = controlStorage(args[1], memory_, sims_, card);
        if (!s) return "no such storage: " + args[1];
        // Only the messages go; the capacity stays.
        s->messages.clear();
        out.saveState();
        return std::string("OK");
    }
    if (verb == "sms-registration") {
        const auto stat = args.size() == 2 ? number(args[1], 0, 5) : std::nullopt;
        if (!stat) return std::string("usage: sms-registration STAT");
        registration_ = *stat;
        // With +CREG mode 0 the change is silent and the host has to ask for it.
        if (cregMode_ > 0) out.unsolicited("\r\n+CREG: " + std::to_string(registration_) + "\r\n");
        return "+CREG: " + std::to_string(registration_);
    }
    return std::nullopt;
}

namespace {

void loadStorage(const nlohmann::json& j, SmsStorage& s) {
    if (!j.is_object()) return;
    // value() gives the fallback only for a missing key; a value of the wrong type makes it throw.
    s.capacity = j.value("capacity", s.capacity);
    s.messages.clear();
    const auto it = j.find("messages");
    if (it == j.end() || !it->is_array()) return;
    for (const auto& m : *it) {
        if (!m.is_object()) continue;
        const int index = m.value("index", 0);
        // Kept even above the capacity: a SIM filled by another phone may
        // report fewer slots than it holds, and tests use that.
        if (index < 1) continue;
        SmsStored stored{m.value("status", 0), upper(m.value("pdu", std::string())), m.value("report", -1)};
        // Without a report digit the entry needs a valid PDU, because listing and reading measure
        // its length later.
        if (stored.reportDigit < 0 && !isHexPdu(stored.pdu)) continue;
        // When two entries have the same index, the later one replaces the earlier.
        s.messages[index] = stored;
    }
}

nlohmann::json saveStorage(const SmsStorage& s) {
    nlohmann::json messages = nlohmann::json::array();
    for (const auto& [index, m] : s.messages) {
        nlohmann::json j = {{"index", index}, {"status", m.status}};
        // Writes the digit or the PDU, never both; loadStorage tells the two kinds apart by the
        // report key.
        if (m.reportDigit >= 0) j["report"] = m.reportDigit;
        else j["pdu"] = m.pdu;
        messages.push_back(j);
    }
    return {{"capacity", s.capacity}, {"messages", messages}};
}

} // namespace

void SmsFamily::load(const nlohmann::json& state, CardContext&) {
    const auto it = state.find("sms");
    if (it == state.end() || !it->is_object()) return;
    const auto& sms = *it;
    // Any other name, or none, gives ME.
    memoryIsBm_ = sms.value("memoryName", std::string("ME")) == "BM";
    mode_ = sms.value("mode", mode_);
    serviceCentre_ = sms.value("serviceCentre", serviceCentre_);
    savedServiceCentre_ = sms.value("savedServiceCentre", savedServiceCentre_);
    cmms_ = sms.value("cmms", cmms_);
    registration_ = sms.value("registration", registration_);
    // Brings the counter back into one octet, so a stored 256 becomes 0.
    nextReference_ = sms.value("nextReference", nextReference_) & 0xFF;
    if (const auto storages = sms.find("storages"); storages != sms.end() && storages->is_object()) {
        if (const auto me = storages->find("ME"); me != storages->end()) loadStorage(*me, memory_);
        // The keys count SIMs from 1 and the array from 0: SM1 fills the first storage. A SIM
        // without a key keeps what it has.
        for (std::size_t i = 0; i < 4; ++i)
            if (const auto sim = storages->find("SM" + std::to_string(i + 1)); sim != storages->end())
                loadStorage(*sim, sims_[i]);
    }
}

// The +CPMS selection, the +CNMI text and the +CREG mode are left out, so load does not bring them
// back.
void SmsFamily::save(nlohmann::json& state) const {
    nlohmann::json storages = {{"ME", saveStorage(memory_)}};
    for (std::size_t i = 0; i < 4; ++i) storages["SM" + std::to_string(i + 1)] = saveStorage(sims_[i]);
    state["sms"] = {{"memoryName", memoryIsBm_ ? "BM" : "ME"},
                    {"mode", mode_},
                    {"serviceCentre", serviceCentre_},
                    {"savedServiceCentre", savedServiceCentre_},
                    {"cmms", cmms_},
                    {"registration", registration_},
                    {"nextReference", nextReference_},
                    {"storages", storages}};
}

} // namespace korven::cardsim
