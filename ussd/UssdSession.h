#pragma once
// One USSD dialogue with the network through the card, without windows:
// korvenctl and the program's dialog drive it the same way. The card keeps
// the network's session, so a reply sent by a later process (or after the
// dialog was reopened) continues it; this object only knows what it saw.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "ussd/CusdCollector.h"
#include "ussd/UssdCodec.h"

namespace korven {
class IPort;
}

namespace korven::ussd {

// How one command to the card went.
struct LinkReply {
    enum class Kind { Ok, Error, Silent, Closed };
    Kind kind = Kind::Silent;
    std::string reply;  // the command's own bytes (a +CUSD result may be in it)
};

// Sends one AT line and waits for its final result.
class UssdLink {
public:
    virtual LinkReply send(std::string_view line) = 0;

protected:
    ~UssdLink() = default;
};

// The link over the card's port, through the one command exchange; what
// the card sends later reaches the port's notification target.
class PortUssdLink final : public UssdLink {
public:
    explicit PortUssdLink(IPort& port) : port_(port) {}
    LinkReply send(std::string_view line) override;

private:
    IPort& port_;
};

enum class SessionState {
    Idle,  // nothing sent yet
    Waiting,  // a request went out; its answer has not come
    ReplyWanted,  // the network asked for a reply
    Finished,  // the last request has its outcome
};

enum class Outcome {
    None,
    Waiting,
    Answered,  // +CUSD: 0
    ReplyWanted,  // +CUSD: 1
    Terminated,  // +CUSD: 2
    OtherClient,  // +CUSD: 3
    NotSupported,  // +CUSD: 4
    NetworkTimeout,  // +CUSD: 5
    NoAnswer,  // nothing came before the deadline; the request was cancelled
    Cancelled,
    CardRefused,  // the card answered the command with an error
    CardGone,
    BadRequest,  // the text cannot be sent; nothing went to the card
};

// "*100#": digits, '*', '#' and '+' only.
bool isUssdCode(std::u16string_view text);

class UssdSession {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kDefaultWait{30000};

    explicit UssdSession(UssdLink& link, std::chrono::milliseconds answerWait = kDefaultWait)
        : link_(link), answerWait_(answerWait) {}

    // A request, or the reply the network asked for. Nothing is sent while
    // an answer is awaited (false).
    bool send(std::u16string_view text, Clock::time_point now);
    // Ends the card's session (also one a former process left open).
    void cancel();
    // The card's unsolicited bytes as they arrive.
    void onPortData(std::string_view bytes);
    // Past the deadline a request that got no answer is cancelled.
    void tick(Clock::time_point now);

    SessionState state() const { return state_; }
    Outcome outcome() const { return outcome_; }
    const UssdAnswer& answer() const { return answer_; }
    const UssdRequest& lastRequest() const { return request_; }
    std::optional<Clock::time_point> deadline() const { return deadline_; }

private:
    void answered(const UssdAnswer& answer);
    void finish(Outcome outcome);

    UssdLink& link_;
    std::chrono::milliseconds answerWait_;
    SessionState state_ = SessionState::Idle;
    Outcome outcome_ = Outcome::None;
    Charset charset_ = Charset::Gsm;
    UssdAnswer answer_;
    UssdRequest request_;
    CusdCollector collector_;
    std::optional<Clock::time_point> deadline_;
};

}  // namespace korven::ussd
