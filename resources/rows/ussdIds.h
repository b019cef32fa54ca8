#pragma once
// Names for the USSD texts (ussd.inc), and which text tells each outcome of
// a USSD session, for korvenctl and the program's dialog alike.
#include "ussd/UssdSession.h"

namespace korven::resources {

enum UssdStringId : unsigned {
    kUssdMenuItem = 64600,  // also the command id of the service menu's item
    kUssdTitle = 64601,
    kUssdCodeLabel = 64602,
    kUssdSend = 64603,
    kUssdReplyLabel = 64604,
    kUssdReply = 64605,
    kUssdEndSession = 64606,
    kUssdClose = 64607,
    kUssdAnswerLabel = 64608,
    kUssdWaiting = 64610,
    kUssdAnswered = 64611,
    kUssdReplyWanted = 64612,
    kUssdTerminated = 64613,
    kUssdOtherClient = 64614,
    kUssdNotSupported = 64615,
    kUssdNetworkTimeout = 64616,
    kUssdNoAnswer = 64617,
    kUssdCancelled = 64618,
    kUssdCardRefused = 64619,
    kUssdCardGone = 64620,
    kUssdEmpty = 64621,
    kUssdTooLong = 64622,
    kUssdUnsafeCharacter = 64623,  // %s the character
    kUssdNotInCharset = 64624,  // %s the character
    kUssdNotACode = 64625,
    kUssdNotConnected = 64626,
    kUssdCliAbout = 64630,
    kUssdCliReplyHint = 64631,
    kUssdCliUsage = 64632,
    kUssdCliBadTimeout = 64633,
};

// The text of an outcome; for a request that could not go, the reason
// (with the refused character where the text has a %s). 0 for none.
inline unsigned ussdOutcomeText(ussd::Outcome outcome, ussd::RequestError error) {
    using ussd::Outcome;
    switch (outcome) {
    case Outcome::None: return 0;
    case Outcome::Waiting: return kUssdWaiting;
    case Outcome::Answered: return kUssdAnswered;
    case Outcome::ReplyWanted: return kUssdReplyWanted;
    case Outcome::Terminated: return kUssdTerminated;
    case Outcome::OtherClient: return kUssdOtherClient;
    case Outcome::NotSupported: return kUssdNotSupported;
    case Outcome::NetworkTimeout: return kUssdNetworkTimeout;
    case Outcome::NoAnswer: return kUssdNoAnswer;
    case Outcome::Cancelled: return kUssdCancelled;
    case Outcome::CardRefused: return kUssdCardRefused;
    case Outcome::CardGone: return kUssdCardGone;
    case Outcome::BadRequest: break;
    }
    switch (error) {
    case ussd::RequestError::Empty: return kUssdEmpty;
    case ussd::RequestError::TooLong: return kUssdTooLong;
    case ussd::RequestError::Unsafe: return kUssdUnsafeCharacter;
    case ussd::RequestError::NotInCharset: return kUssdNotInCharset;
    case ussd::RequestError::None: break;
    }
    return 0;
}

}  // namespace korven::resources
