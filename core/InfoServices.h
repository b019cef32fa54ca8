#pragma once
// Preparing the card's information services when the information window
// opens: the handshake's view of the card into the device state, its
// version to the phonebook, group and memo objects, then (while connected)
// the card's clock offset and the phonebook limits into the application.
#include <chrono>
#include <optional>

#include "core/AppCore.h"
#include "platform/LocalTime.h"

namespace korven {

// What the re-initialising handshake reported.
struct HandshakeFacts {
    int simMask = 0;
    int simCount = 1;
    int mmiVersion = 1;
};

// The card's two-digit year: below 80 is 20xx, else 19xx.
int cardYear(int twoDigitYear);

// Computer time minus the card's (year of two digits, month, day, hour,
// minute, second); nullopt for a clock that names no real time.
std::optional<std::chrono::seconds> clockOffset(const platform::LocalTime& computer, const int cardClock[6]);

// Steps 2..6 of the opening after the re-initialisation.
void prepareInfoServices(AppCore& core, const HandshakeFacts& facts, const platform::LocalTime& now);

} // namespace korven
