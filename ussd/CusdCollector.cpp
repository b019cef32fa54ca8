#include "ussd/CusdCollector.h"

#include <utility>

#include "link/exchange/ResultKinds.h"

namespace korven::ussd {

std::vector<std::string> CusdCollector::feed(std::string_view bytes) {
    std::vector<std::string> done;
    for (char c : bytes) {
        if (c != '\r' && c != '\n') {
            // A line without an end is cut (and forgotten) at the bound.
            if (line_.size() < kMaxResult) line_ += c;
            continue;
        }
        if (line_.empty()) {
            // Blank lines inside an open text are kept, up to the bound.
            if (!result_.empty() && breaks_.size() < kMaxResult) breaks_ += c;
            continue;
        }
        lineEnded(done);
    }
    return done;
}

void CusdCollector::lineEnded(std::vector<std::string>& done) {
    std::string line = std::move(line_);
    line_.clear();
    if (!result_.empty()) {
        result_ += breaks_.empty() ? std::string("\n") : breaks_;
        result_ += line;
    } else if (const atlink::ResultKind* kind = atlink::unsolicitedOf(line);
               kind && kind->kind == atlink::Unsolicited::Ussd) {
        result_ = std::move(line);
    } else {
        return;
    }
    breaks_.clear();
    if (atlink::bodyOf(atlink::Unsolicited::Ussd, result_) == atlink::Body::None || result_.size() >= kMaxResult)
        done.push_back(std::exchange(result_, {}));
}

void CusdCollector::reset() {
    line_.clear();
    result_.clear();
    breaks_.clear();
}

}  // namespace korven::ussd
