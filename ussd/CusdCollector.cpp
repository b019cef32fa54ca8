/*
 * Takes bytes one at a time through the line splitter and decides at each line end whether the
 * line opens a +CUSD result, extends the open one or is dropped. An open result stays in the
 * members between calls, so pieces must be fed in order.
 */
#include "ussd/CusdCollector.h"

#include <utility>

#include "link/exchange/ResultKinds.h"

namespace korven::ussd {

std::vector<std::string> CusdCollector::feed(std::string_view bytes) {
    std::vector<std::string> done;
    for (char c : bytes) {
        switch (lines_.take(c)) {
        case atlink::LineSplitter::Byte::Content: break;
        case atlink::LineSplitter::Byte::LineEnd: lineEnded(done); break;
        case atlink::LineSplitter::Byte::LfOfCrLf:
        case atlink::LineSplitter::Byte::Blank:
            // Blank lines inside an open text are kept, up to the bound.
            if (!result_.empty() && breaks_.size() < kMaxResult) breaks_ += c;
            break;
        }
    }
    return done;
}

void CusdCollector::lineEnded(std::vector<std::string>& done) {
    std::string line = lines_.takeLine();
    if (!result_.empty()) {
        // breaks_ is empty when nothing but the line end lay between the two lines; one LF then
        // keeps them apart.
        result_ += breaks_.empty() ? std::string("\n") : breaks_;
        result_ += line;
    } else if (const atlink::ResultKind* kind = atlink::unsolicitedOf(line);
               kind && kind->kind == atlink::Unsolicited::Ussd) {
        result_ = std::move(line);
    } else {
        return;
    }
    breaks_.clear();
    // The exchange leaves result_ empty, which is how the next line is known to start afresh.
    if (atlink::bodyOf(atlink::Unsolicited::Ussd, result_) == atlink::Body::None || result_.size() >= kMaxResult)
        done.push_back(std::exchange(result_, {}));
}

void CusdCollector::reset() {
    lines_.reset();
    result_.clear();
    breaks_.clear();
}

}  // namespace korven::ussd
