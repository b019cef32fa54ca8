#pragma once
// The card's unsolicited output arrives in pieces as the port reads it; a
// +CUSD result may be cut anywhere and its quoted text may run over several
// lines. The collector keeps what it needs between pieces and hands out
// each +CUSD result once it is whole; other lines pass it by.
#include <string>
#include <string_view>
#include <vector>

#include "link/exchange/LineSplitter.h"

namespace korven::ussd {

class CusdCollector {
public:
    // The results the bytes completed, in order, each with its inner line
    // breaks as the card sent them and without the line end behind it.
    std::vector<std::string> feed(std::string_view bytes);
    // Forgets a half-received line (a new session starts).
    void reset();

    // A result that never closes its quote ends at this many bytes (the
    // card link's bound for one USSD text).
    static constexpr std::size_t kMaxResult = 4096;

private:
    void lineEnded(std::vector<std::string>& done);

    // A line without an end is cut (and forgotten) at the bound.
    atlink::LineSplitter lines_{kMaxResult};
    std::string result_;  // a +CUSD result still open
    std::string breaks_;  // line breaks since the open result's last line
};

}  // namespace korven::ussd
