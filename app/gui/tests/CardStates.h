#pragma once
// Card contents the window tests put on korven-cardsim.
#include <nlohmann/json.hpp>

namespace korven::gui::test {

// A daily memo of the card on 2027-03-01, its alarm at 09:minute.
inline nlohmann::json dailyMemo(int index, int minute, const char* title) {
    return {{"index", index},
            {"cycle", 2},
            {"alarm", {2027, 3, 1, 9, minute}},
            {"start", {2027, 3, 1, 0, 0}},
            {"end", {2027, 3, 2, 0, 0}},
            {"weekdays", 0},
            {"fromEditor", true},
            {"wideText", false},
            {"title", title}};
}

}  // namespace korven::gui::test
