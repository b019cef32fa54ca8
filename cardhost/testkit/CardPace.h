#pragma once
// The line timings an end-to-end test runs its card at: the speeds cards
// are set to, and replies that come late. A test that passes only on an
// unpaced card proves little about a real line.
#include <ostream>
#include <string>

#include "cardhost/testkit/SimulatedCard.h"

namespace korven::cardsim::testkit {

struct CardPace {
    const char* name;  // a test-name suffix
    int baud;  // 10 bits a byte
    int lateMs;  // every reply this much late; 0 = on time
};

inline constexpr CardPace kCardPaces[] = {
    {"At9600", 9600, 0}, {"At57600", 57600, 0}, {"At115200", 115200, 0}, {"Late40msAt57600", 57600, 40}};

// A failing paced test names its pace, not the struct's bytes.
inline void PrintTo(const CardPace& pace, std::ostream* out) { *out << pace.name; }

// Puts the running card on this pace; false (with card.error()) when it refused.
inline bool pace(SimulatedCard& card, const CardPace& pace) {
    if (!card.ctl({"baud", std::to_string(pace.baud)}).ok) return false;
    return pace.lateMs == 0 || card.ctl({"delay", std::to_string(pace.lateMs), "*"}).ok;
}

}  // namespace korven::cardsim::testkit
