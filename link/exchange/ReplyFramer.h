#pragma once
// The one reply framer of the card link. Fed with bytes as they arrive, it
// splits lines (CR, LF or both), says where a command's reply ends (final
// results from one table, or the send prompt), takes the card's unsolicited
// lines out of the reply, and notices answer lines of another command.
// Every exchange with the card (the port's own command, the handshake, the
// SMS, group, phonebook and memo exchanges) ends its replies here.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "link/exchange/LineSplitter.h"
#include "link/exchange/ResultKinds.h"

namespace korven::atlink {

struct FramerOptions {
    // The send prompt "> " ends the reply (AT+CMGS); elsewhere a line that
    // starts with ">" is just data.
    bool promptEnds = false;
    // Unsolicited lines are taken out of the reply; false keeps every byte
    // in it (the port's raw commands).
    bool separateUnsolicited = true;
    // A message header went to the notification target before the command
    // and its body line has not come yet: the reply's first line is that
    // body when it fits; or a +CUSD whose quoted text goes on: the reply's
    // lines up to its closing quote are that text (bodyAwaitedAfter tells
    // which).
    Body owedBody = Body::None;
};

class ReplyFramer {
public:
    // command: the line as sent (its own answer lines, "+CSQ:" for AT+CSQ,
    // are never taken for unsolicited ones nor for another command's).
    explicit ReplyFramer(std::string_view command = {}, FramerOptions options = {});

    // Feeds the next bytes. Once they complete a final result, returns how
    // many of them belong to the reply (up to and including the result's
    // line end); the rest came after it. nullopt while the reply goes on.
    std::optional<std::size_t> feed(std::string_view bytes);

    std::optional<FinalResult> result() const { return result_; }
    // The command's own bytes so far, framing kept, unsolicited lines out.
    const std::string& reply() const { return reply_; }
    // Bytes of the reply so far, the line still being received included.
    std::size_t size() const { return reply_.size() + gap_.size() + lines_.held(); }
    // Unsolicited lines with their framing, in arrival order; taking them
    // empties the store.
    std::string takeUnsolicited() { return std::exchange(unsolicited_, {}); }
    // An answer line of another command came ("+CPMS: ..." in the reply of
    // AT+CMGL): the reply is not this command's.
    bool mismatched() const { return mismatched_; }
    // The final line ended with CR as the last byte fed: its LF may still
    // come in the next bytes.
    bool lfMayFollow() const { return tail_ == '\n'; }
    // The byte that may still complete the final result in the next bytes:
    // the LF of a final line ended by CR, the blank of a prompt, or 0.
    char tailMayFollow() const { return tail_; }

private:
    enum class Sink { Reply, Unsolicited };
    void lineEnded(const std::string& line, char terminator);
    void classify(std::string_view line);

    bool isEcho(std::string_view line) const;

    std::string ownPrefix_;  // "+CSQ" for AT+CSQ; empty for other commands
    std::string command_;  // the command without its line end
    FramerOptions options_;
    LineSplitter lines_;
    std::string gap_;        // line ends before the line being received
    Sink lastSink_ = Sink::Reply;
    int bodyLines_ = 0;      // lines that follow a message header are data
    Body owed_ = Body::None;  // the body line an unsolicited +CMT:/+CDS: awaits
    bool answered_ = false;  // a line of the reply other than the echo came
    std::string openCusd_;  // a +CUSD result whose quoted text goes on
    std::string reply_;
    std::string unsolicited_;
    std::optional<FinalResult> result_;
    bool mismatched_ = false;
    char tail_ = 0;
};

// What these bytes, handed to the notification target, still await: the
// body line of a message header they end with, or the rest of a +CUSD
// text whose quote is still open.
Body bodyAwaitedAfter(std::string_view bytes);

// "AT+CSQ\r\n" -> "+CSQ": the prefix of a command's own answer lines.
std::string answerPrefixOf(std::string_view command);

}  // namespace korven::atlink
