// korvenctl clock: the card's clock through the memo component, read as the
// program reads it (two-digit years below 80 are 20yy).
#include <chrono>
#include <cstdio>
#include <ctime>

#include <nlohmann/json.hpp>

#include "cli/CardSession.h"
#include "cli/Handlers.h"
#include "cli/console/JsonOut.h"
#include "cli/console/Language.h"
#include "resources/rows/cliArgsIds.h"

namespace korven::cli {

int runClock(const Invocation& inv) {
    CardSession session;
    // The memo component is asked only after a successful connect. Null therefore covers both a
    // failed connection and a card that gave no time.
    const int* clock = session.connect() ? session.core().memo()->cardClock() : nullptr;
    if (!clock) {
        // An empty session error means that the connection stood and only the time was missing.
        const std::string why = session.error().empty() ? text(resources::kCliNoCardTime) : session.error();
        if (inv.json)
            printJson(nlohmann::json({{"ok", false}, {"error", why}}));
        else
            std::fprintf(stderr, "korvenctl clock: %s\n", why.c_str());
        return 1;
    }
    // 24 gives 2024, 79 gives 2079, 80 gives 1980.
    const int year = clock[0] < 80 ? 2000 + clock[0] : 1900 + clock[0];
    std::tm card{};
    card.tm_year = year - 1900;
    // std::tm counts months from 0, the card from 1.
    card.tm_mon = clock[1] - 1;
    card.tm_mday = clock[2];
    card.tm_hour = clock[3];
    card.tm_min = clock[4];
    card.tm_sec = clock[5];
    // Leaves it to mktime to find out whether summer time applied; the card's fields are taken as
    // local time.
    card.tm_isdst = -1;
    // The computer's clock minus the card's, as the program keeps it.
    const long long offset = static_cast<long long>(std::time(nullptr)) - static_cast<long long>(std::mktime(&card));
    // From here on this buffer hides the text() lookup used above.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, clock[1], clock[2], clock[3], clock[4],
                  clock[5]);
    if (inv.json)
        printJson(nlohmann::json({{"ok", true},
                                            {"card", text},
                                            {"values", {clock[0], clock[1], clock[2], clock[3], clock[4], clock[5]}},
                                            {"offsetSeconds", offset}}));
    else
        std::printf("card clock: %s (computer minus card: %lld s)\n", text, offset);
    return 0;
}

}  // namespace korven::cli
