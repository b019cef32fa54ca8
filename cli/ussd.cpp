// korvenctl ussd: a USSD code to the network through the card, and its
// answer.
//   ussd CODE | --reply TEXT | --cancel   [--timeout SECONDS]
// The card keeps the network's session between two runs: when the answer
// asks for a reply, a later "ussd --reply TEXT" sends it in that session,
// and "ussd --cancel" ends it.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "cli/CardSession.h"
#include "cli/Handlers.h"
#include "cli/console/JsonOut.h"
#include "cli/console/Language.h"
#include "cli/console/VisibleText.h"
#include "platform/CodePage.h"
#include "platform/MessageHandlers.h"
#include "platform/Messages.h"
#include "platform/PollEventLoop.h"
#include "resources/CliStringIds.h"
#include "resources/rows/ussdIds.h"
#include "ussd/UssdSession.h"

namespace korven::cli {
namespace {

using namespace std::chrono_literals;

// The defaults describe a plain request with the session's own default wait, cut to whole seconds
// because --timeout is given in seconds. text stays empty for Cancel, which sends no words of its
// own.
struct UssdArgs {
    enum class Action { Request, Reply, Cancel } action = Action::Request;
    std::string text;
    std::chrono::seconds timeout = std::chrono::duration_cast<std::chrono::seconds>(ussd::UssdSession::kDefaultWait);
};

// What the words ask for; nullopt unless exactly one of CODE, --reply and
// --cancel was given.
std::optional<UssdArgs> readArgs(const Invocation& inv) {
    UssdArgs out;
    // Each plain word counts as one action, so "ussd CODE --cancel" makes 2 and a bare "ussd"
    // makes 0, and both end in the usage text. With neither option given, a sum of 1 means there
    // is exactly one word, which is what lets the last branch below take inv.args[0].
    const int actions =
        static_cast<int>(inv.args.size()) + (inv.has("--reply") ? 1 : 0) + (inv.has("--cancel") ? 1 : 0);
    if (actions != 1) return std::nullopt;
    if (const std::string* reply = inv.value("--reply")) {
        out.action = UssdArgs::Action::Reply;
        out.text = *reply;
    } else if (inv.has("--cancel")) {
        out.action = UssdArgs::Action::Cancel;
    } else {
        out.text = inv.args[0];
    }
    if (inv.has("--timeout")) out.timeout = std::chrono::seconds(inv.number("--timeout", 0));
    return out;
}

// These strings are the "status" values of the JSON output, so renaming one changes what its
// readers see. The switch has no default, which lets a compiler point out an enumerator without a
// case, and the return after it covers a value outside the list.
const char* statusName(ussd::Outcome outcome) {
    using ussd::Outcome;
    switch (outcome) {
    case Outcome::None: return "none";
    case Outcome::Waiting: return "waiting";
    case Outcome::Answered: return "answered";
    case Outcome::ReplyWanted: return "replyWanted";
    case Outcome::Terminated: return "terminated";
    case Outcome::OtherClient: return "otherClient";
    case Outcome::NotSupported: return "notSupported";
    case Outcome::NetworkTimeout: return "networkTimeout";
    case Outcome::NoAnswer: return "noAnswer";
    case Outcome::Cancelled: return "cancelled";
    case Outcome::CardRefused: return "cardRefused";
    case Outcome::CardGone: return "cardGone";
    case Outcome::BadRequest: return "badRequest";
    }
    return "none";
}

// Gives the "form" value of the JSON output and follows the same pattern as statusName: a new
// PayloadForm needs its case here or is reported as "none".
const char* formName(ussd::PayloadForm form) {
    using ussd::PayloadForm;
    switch (form) {
    case PayloadForm::None: return "none";
    case PayloadForm::Text: return "text";
    case PayloadForm::PackedHex: return "packedHex";
    case PayloadForm::UnpackedHex: return "unpackedHex";
    case PayloadForm::Ucs2Hex: return "ucs2Hex";
    case PayloadForm::OctetHex: return "octetHex";
    }
    return "none";
}

// What the network said is a result; the card or the text failing is not.
bool succeeded(ussd::Outcome outcome) {
    using ussd::Outcome;
    // Decides both the exit code and the output stream in report. An outcome missing from this
    // list, including one added later, counts as a failure.
    return outcome == Outcome::Answered || outcome == Outcome::ReplyWanted || outcome == Outcome::Cancelled;
}

// Picks the message by the outcome together with the request's error, and hands it the offending
// character as its argument. An id of 0 means there is no message, and the result is then empty.
std::string outcomeText(const ussd::UssdSession& session) {
    const ussd::UssdRequest& request = session.lastRequest();
    const unsigned id = resources::ussdOutcomeText(session.outcome(), request.error);
    if (id == 0) return {};
    const std::string offending = platform::toUtf8(std::u16string(1, request.offending));
    return textWith(id, {visibleText(offending)});
}

// Both output forms share the exit codes: done for a success, usage for BadRequest, since the
// words typed were at fault, and failed for the rest.
int report(bool json, const ussd::UssdSession& session) {
    const ussd::Outcome outcome = session.outcome();
    const ussd::UssdAnswer& answer = session.answer();
    const std::string answerText = platform::toUtf8(answer.text);
    const bool ok = succeeded(outcome);
    if (json) {
        nlohmann::ordered_json j;
        j["ok"] = ok;
        j["status"] = statusName(outcome);
        j["message"] = outcomeText(session);
        // These five outcomes leave out the answer's fields, so a reader of the JSON must expect
        // "m", "text", "dcs" and "form" to be missing. Other failures, such as Terminated or
        // NetworkTimeout, still carry them.
        if (outcome != ussd::Outcome::Cancelled && outcome != ussd::Outcome::BadRequest &&
            outcome != ussd::Outcome::CardGone && outcome != ussd::Outcome::CardRefused &&
            outcome != ussd::Outcome::NoAnswer) {
            j["m"] = static_cast<int>(answer.status);
            // The text comes from outside, and nlohmann's dump throws on invalid UTF-8 by default,
            // so it passes through utf8OrEscaped first.
            j["text"] = utf8OrEscaped(answerText);
            // A missing dcs becomes a JSON null with its key kept, whereas an empty language drops
            // the key altogether.
            j["dcs"] = answer.dcs ? nlohmann::ordered_json(*answer.dcs) : nlohmann::ordered_json();
            j["form"] = formName(answer.form);
            if (!answer.language.empty()) j["language"] = answer.language;
        }
        j["replyWanted"] = outcome == ussd::Outcome::ReplyWanted;
        printJson(j);
    } else {
        // The network's words go to stdout even when the outcome is a failure, while the reply
        // hint and the failure messages go to stderr, so a pipe receives the answer alone. A
        // success with an empty answer prints its outcome message on stdout instead.
        if (!answerText.empty()) std::printf("%s\n", visibleLines(answerText).c_str());
        if (outcome == ussd::Outcome::ReplyWanted)
            std::fprintf(stderr, "%s\n", text(resources::kUssdCliReplyHint).c_str());
        else if (!ok || answerText.empty())
            std::fprintf(ok ? stdout : stderr, "%s%s\n", ok ? "" : "korvenctl ussd: ", outcomeText(session).c_str());
    }
    if (ok) return kExitDone;
    return outcome == ussd::Outcome::BadRequest ? kExitUsage : kExitFailed;
}

}  // namespace

// Checks the words before it touches the card, then connects, sets up the session and its handler,
// sends, and waits until the session leaves Waiting.
int runUssd(const Invocation& inv) {
    const auto args = readArgs(inv);
    if (!args) return usageError(inv, text(resources::kUssdCliUsage));
    const std::u16string text16 = platform::fromUtf8(args->text);
    // Only a new request has to look like a USSD code. A reply is free text, such as the number of
    // a menu item, and goes to the session as it was typed.
    if (args->action == UssdArgs::Action::Request && !ussd::isUssdCode(text16))
        return usageError(inv, text(resources::kUssdNotACode));

    CardSession card;
    // The port is asked for only after connect has succeeded, and a missing port counts as not
    // connected, because the link below dereferences it. In that case card.error() may be empty,
    // and the general text takes its place.
    if (!card.connect(false) || !card.core().mainPort()) {
        const std::string error = card.error().empty() ? text(resources::kUssdNotConnected) : card.error();
        // "notConnected" is not among the names of statusName, because no session exists yet to
        // have an outcome. The message is under "error" here, not under "message" as in report.
        if (inv.json) printJson(nlohmann::json{{"ok", false}, {"status", "notConnected"}, {"error", error}});
        else std::fprintf(stderr, "korvenctl ussd: %s\n", error.c_str());
        return kExitFailed;
    }
    ussd::PortUssdLink link(*card.core().mainPort());
    ussd::UssdSession session(link, args->timeout);
    // The answer comes on its own, as message 1226 of the console's frame.
    card.portDataTarget().on(
        platform::kMsgPortData, [&session](std::uintptr_t bytes, std::intptr_t count) -> std::intptr_t {
            // The count is signed, and a negative one would turn into a huge size in the cast
            // below, so it is dropped here together with a null address.
            if (bytes == 0 || count <= 0) return 0;
            // Message 1226 carries the address of the received bytes.
            const auto* data = reinterpret_cast<const char*>(bytes);  // NOLINT(performance-no-int-to-ptr)
            session.onPortData(std::string_view(data, static_cast<std::size_t>(count)));
            return 0;
        });
    // Cancelling runs no event loop: report shows the outcome that cancel() has left in the
    // session.
    if (args->action == UssdArgs::Action::Cancel) {
        session.cancel();
    } else {
        session.send(text16, ussd::UssdSession::Clock::now());
        // runFor lets the port's messages reach the handler above, and tick tells the session the
        // time so that it can give up after its timeout. Without tick a silent network would keep
        // this loop running. The timeout is noticed in steps of about 100 ms.
        while (session.state() == ussd::SessionState::Waiting) {
            card.loop().runFor(100ms);
            session.tick(ussd::UssdSession::Clock::now());
        }
    }
    // The handler holds a reference to session, which is destroyed before card because it was
    // declared later. Removing it here keeps a late message from reaching a dead session.
    card.portDataTarget().on(platform::kMsgPortData, {});
    return report(inv.json, session);
}

}  // namespace korven::cli
