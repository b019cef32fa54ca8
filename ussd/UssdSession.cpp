#include "ussd/UssdSession.h"

#include "contracts/Port.h"
#include "link/exchange/CardExchange.h"

namespace korven::ussd {
namespace {

// A card answers AT+CUSD at once; some hold the OK until the network has
// answered, and then the +CUSD comes later as unsolicited output anyway.
constexpr int kCommandWaitMs = 3000;
constexpr std::size_t kMaxReply = std::size_t{8} * 1024;

Outcome outcomeOf(UssdStatus status) {
    switch (status) {
    case UssdStatus::Done: return Outcome::Answered;
    case UssdStatus::ReplyWanted: return Outcome::ReplyWanted;
    case UssdStatus::Terminated: return Outcome::Terminated;
    case UssdStatus::OtherClient: return Outcome::OtherClient;
    case UssdStatus::NotSupported: return Outcome::NotSupported;
    case UssdStatus::NetworkTimeout: return Outcome::NetworkTimeout;
    }
    return Outcome::NotSupported;
}

}  // namespace

LinkReply PortUssdLink::send(std::string_view line) {
    atlink::ExchangeBudget budget;
    budget.readWaitMs = kCommandWaitMs;
    budget.maxReply = kMaxReply;
    budget.overallMs = atlink::overallForReply(kCommandWaitMs, kMaxReply);
    const atlink::ExchangeResult result = atlink::exchange(port_, line, budget);
    LinkReply out;
    out.reply = result.reply;
    switch (result.status) {
    case atlink::ExchangeStatus::Ok:
    case atlink::ExchangeStatus::Prompt: out.kind = LinkReply::Kind::Ok; break;
    case atlink::ExchangeStatus::Error:
    case atlink::ExchangeStatus::Mismatch:
    case atlink::ExchangeStatus::Overflow: out.kind = LinkReply::Kind::Error; break;
    case atlink::ExchangeStatus::NoAnswer: out.kind = LinkReply::Kind::Silent; break;
    case atlink::ExchangeStatus::Closed: out.kind = LinkReply::Kind::Closed; break;
    }
    return out;
}

bool isUssdCode(std::u16string_view text) {
    if (text.empty()) return false;
    for (char16_t c : text)
        if (!((c >= u'0' && c <= u'9') || c == u'*' || c == u'#' || c == u'+')) return false;
    return true;
}

bool UssdSession::send(std::u16string_view text, Clock::time_point now) {
    if (state_ == SessionState::Waiting) return false;
    // The set may have changed since the last request (the phonebook
    // switches it for a while); a card that does not say is in GSM.
    const LinkReply query = link_.send(kCharsetQuery);
    if (query.kind == LinkReply::Kind::Closed) {
        finish(Outcome::CardGone);
        return true;
    }
    charset_ = query.kind == LinkReply::Kind::Ok ? parseCscsReply(query.reply).value_or(Charset::Gsm) : Charset::Gsm;
    request_ = encodeUssdRequest(text, charset_);
    if (request_.error != RequestError::None) {
        // Nothing went out: the dialogue stays where it was.
        outcome_ = Outcome::BadRequest;
        return true;
    }
    collector_.reset();
    answer_ = {};
    const LinkReply sent = link_.send(request_.line);
    switch (sent.kind) {
    case LinkReply::Kind::Closed: finish(Outcome::CardGone); return true;
    case LinkReply::Kind::Error: finish(Outcome::CardRefused); return true;
    case LinkReply::Kind::Ok:
    case LinkReply::Kind::Silent: break;
    }
    state_ = SessionState::Waiting;
    outcome_ = Outcome::Waiting;
    deadline_ = now + answerWait_;
    // Cards that answer before their OK put the result in the reply.
    for (const std::string& result : collector_.feed(sent.reply))
        if (auto answer = decodeCusd(result, charset_)) answered(*answer);
    collector_.reset();
    return true;
}

void UssdSession::cancel() {
    const LinkReply sent = link_.send(kCancelLine);
    switch (sent.kind) {
    case LinkReply::Kind::Ok: finish(Outcome::Cancelled); break;
    case LinkReply::Kind::Error: finish(Outcome::CardRefused); break;
    case LinkReply::Kind::Silent: finish(Outcome::NoAnswer); break;
    case LinkReply::Kind::Closed: finish(Outcome::CardGone); break;
    }
}

void UssdSession::onPortData(std::string_view bytes) {
    for (const std::string& result : collector_.feed(bytes))
        if (auto answer = decodeCusd(result, charset_)) answered(*answer);
}

void UssdSession::tick(Clock::time_point now) {
    if (state_ != SessionState::Waiting || !deadline_ || now < *deadline_) return;
    // The card would hold the request open; ending it frees the card for
    // the next one.
    const LinkReply sent = link_.send(kCancelLine);
    finish(sent.kind == LinkReply::Kind::Closed ? Outcome::CardGone : Outcome::NoAnswer);
}

void UssdSession::answered(const UssdAnswer& answer) {
    answer_ = answer;
    outcome_ = outcomeOf(answer.status);
    // A network that ends the session with a text has answered: the text
    // was delivered, and the session is over.
    if (answer.status == UssdStatus::Terminated && !answer.text.empty()) outcome_ = Outcome::Answered;
    deadline_.reset();
    state_ = answer.status == UssdStatus::ReplyWanted ? SessionState::ReplyWanted : SessionState::Finished;
}

void UssdSession::finish(Outcome outcome) {
    outcome_ = outcome;
    state_ = SessionState::Finished;
    deadline_.reset();
}

}  // namespace korven::ussd
