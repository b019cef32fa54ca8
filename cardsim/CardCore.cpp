/*
 * Plays the modem's side of a serial line: host bytes go in and a queue of emissions comes out.
 * receive builds command lines and echo, commandLine applies a matching fault, and dispatch offers
 * the line to the families in order until one replies. A family that needs text after its command
 * calls expectText, and receive then gathers bytes for it until Ctrl-Z or Esc. Replies, echo and
 * unsolicited bytes share output_ in the order they were queued, until takeOutput empties it.
 */
#include "cardsim/CardCore.h"

#include <cctype>
#include <cstdio>
#include <exception>
#include <utility>

#include "cardsim/HostileReplies.h"

namespace korven::cardsim {
namespace {

constexpr char kCtrlZ = 0x1A;
constexpr char kEsc = 0x1B;
constexpr char kBackspace = 0x08;

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// Each letter may be in either case, so "aT" passes; the size check comes first to keep the
// indexing in range.
bool startsWithAt(std::string_view line) {
    return line.size() >= 2 && (line[0] == 'A' || line[0] == 'a') && (line[1] == 'T' || line[1] == 't');
}

} // namespace

CardCore::CardCore(std::vector<std::unique_ptr<CommandFamily>> families) : families_(std::move(families)) {}

// Drops a half-typed line, a text in progress and output not yet taken. Faults and a waiting
// insertion in inside_ are left as they are.
void CardCore::powerUp(bool echo) {
    line_.clear();
    lineOverflow_ = false;
    onText_ = pendingText_ = nullptr;
    text_.clear();
    output_.clear();
    card_.echo = echo;
}

void CardCore::receive(std::string_view bytes) {
    // Echo is gathered over a run of bytes but flushed before each reply, so the host sees its own
    // "AT\r" ahead of the answer.
    std::string echo;
    auto flushEcho = [&] {
        if (!echo.empty()) emit(std::exchange(echo, {}));
    };
    for (char c : bytes) {
        if (onText_) {
            if (c == kCtrlZ || c == kEsc) {
                flushEcho();
                // Taken out before the call, so whatever follows Ctrl-Z or Esc is command input
                // again. Esc still passes on the text so far, marked as cancelled.
                auto handler = std::exchange(onText_, nullptr);
                emit(withInside(handler(std::exchange(text_, {}), c == kEsc), textCommand_, true));
                continue;
            }
            // The host may still send the LF of its "\r\n" before the text.
            if (text_.empty() && (c == '\r' || c == '\n')) continue;
            // At the limit the text is given up: its handler is dropped uncalled, ERROR goes out,
            // and the next bytes count as command input.
            if (text_.size() >= kMaxText) {
                flushEcho();
                onText_ = nullptr;
                text_.clear();
                emit(replyError());
                continue;
            }
            text_ += c;
            if (card_.echo) echo += c;
            continue;
        }
        // The LF of a host's "\r\n" is not echoed: it would trail the reply.
        if (c == '\n') continue;
        if (card_.echo) echo += c;
        if (c == '\r') {
            flushEcho();
            commandLine(std::exchange(line_, {}));
            continue;
        }
        if (c == kBackspace) {
            if (!line_.empty()) line_.pop_back();
            continue;
        }
        // Excess characters are dropped, but the flag lasts until the CR, so a cut line answers
        // ERROR instead of running as a shorter command.
        if (line_.size() >= kMaxLine) {
            lineOverflow_ = true;
            continue;
        }
        line_ += c;
    }
    flushEcho();
}

void CardCore::commandLine(std::string raw) {
    const bool overflow = std::exchange(lineOverflow_, false);
    std::string_view line = trimmed(raw);
    // A blank line gets no answer at all, unless it overflowed.
    if (line.empty() && !overflow) return;
    if (overflow || !startsWithAt(line)) {
        emit(replyError());
        return;
    }
    const auto fault = faults_.take(line);
    // Kinds that are not carried out answer here without any family seeing the line; the others
    // let the command run and change only how its reply is sent.
    if (fault && !carriesOut(fault->kind)) {
        emitFaulty(fault->kind, {});
        return;
    }
    std::string reply = withInside(dispatch(line), line, false);
    if (fault) emitFaulty(fault->kind, std::move(reply), fault->delayMs);
    else emit(std::move(reply));
    // expectText only parks the handler. It becomes active here, once the family has returned and
    // the reply is queued, even when a fault altered that reply.
    if (pendingText_) {
        onText_ = std::exchange(pendingText_, nullptr);
        text_.clear();
        textCommand_ = line;
    }
}

std::string CardCore::dispatch(std::string_view line) {
    for (auto& family : families_) {
        try {
            // The first family to answer wins, so the order of families_ decides when two know the
            // same command.
            if (auto reply = family->handle(line, card_, *this)) return *reply;
        } catch (const std::exception& e) {
            // A family's bug answers ERROR instead of ending the card.
            std::fprintf(stderr, "korven-cardsim: %s failed on %.*s: %s\n", std::string(family->name()).c_str(),
                         static_cast<int>(line.size()), line.data(), e.what());
            // A handler set before the exception must go, or the host's next command would be
            // swallowed as text after an ERROR.
            pendingText_ = nullptr;
            return replyError();
        }
    }
    return replyError();
}

void CardCore::emit(std::string bytes, int delayMs, Emission::Pace pace) {
    if (bytes.empty()) return;
    output_.push_back({std::move(bytes), delayMs, false, pace, {}});
}

void CardCore::emitFaulty(FaultKind kind, std::string reply, int delayMs) {
    switch (kind) {
    case FaultKind::Silent: return;
    case FaultKind::Fail: emit(replyError()); return;
    case FaultKind::Garbage: emit(garbageReply()); return;
    case FaultKind::LongLine: emit(longLineReply()); return;
    case FaultKind::Delay: emit(std::move(reply), delayMs); return;
    case FaultKind::Drip: emit(std::move(reply), 0, Emission::Pace::Drip); return;
    case FaultKind::Nuls: emit(withNuls(reply)); return;
    case FaultKind::Truncate: emit(truncatedReply(reply)); return;
    case FaultKind::Absurd: emit(withAbsurdCounts(reply)); return;
    case FaultKind::Storm: emit(withUnsolicitedStorm(reply)); return;
    case FaultKind::Endless: emit(endlessPattern(reply), 0, Emission::Pace::Endless); return;
    }
}

// Puts the bytes waiting in inside_ into one reply, then forgets them. They wait for a non-empty
// reply of the right stage, to the command or to its text, whose command starts with the stored
// one. Only the incoming command is upper-cased, so the stored one must be in capitals: "AT+CMGL"
// matches "at+cmgl=4".
std::string CardCore::withInside(std::string reply, std::string_view command, bool toText) {
    if (!inside_ || inside_->toText != toText || reply.empty()) return reply;
    std::string upper(command);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!upper.starts_with(inside_->command)) return reply;
    const Inside inside = *std::exchange(inside_, std::nullopt);
    return withBytesInside(reply, inside.afterLines, inside.bytes);
}

std::vector<Emission> CardCore::takeOutput() { return std::exchange(output_, {}); }

void CardCore::loadFamilies(const nlohmann::json& state) {
    for (auto& family : families_) family->load(state, card_);
}

void CardCore::saveFamilies(nlohmann::json& state) const {
    for (const auto& family : families_) family->save(state);
}

std::optional<std::string> CardCore::familyControl(const std::vector<std::string>& args) {
    for (auto& family : families_)
        if (auto answer = family->control(args, card_, *this)) return answer;
    return std::nullopt;
}

// The third field is true here and false in emit, which tells unsolicited bytes from replies.
void CardCore::unsolicited(const std::string& bytes) {
    if (!bytes.empty()) output_.push_back({bytes, 0, true, Emission::Pace::Normal, {}});
}

// Queues the function instead of bytes, so the text need not exist yet; an empty function queues
// nothing.
void CardCore::unsolicitedLater(int delayMs, std::function<std::string()> produce) {
    if (produce) output_.push_back({{}, delayMs, true, Emission::Pace::Normal, std::move(produce)});
}

void CardCore::expectText(std::function<std::string(const std::string& text, bool cancelled)> onText) {
    pendingText_ = std::move(onText);
}

void CardCore::saveState() {
    if (saveHook_) saveHook_();
}

} // namespace korven::cardsim
