#pragma once
// The skinned edit's rule for wide text: a field with a limit of n
// characters holds at most n / 2 once its text has a character above
// U+00FF. Window-free so that it can be checked on its own.
#include <optional>
#include <string>
#include <string_view>

namespace korven::shell {

class WideTextLimit {
public:
    // n <= 0: no limit, the rule does nothing.
    void setLimit(int n) { limit_ = n; }
    int limit() const { return limit_; }

    struct Replacement {
        std::u16string text;
        int cursor = 0;
    };
    // Called after every change of the text with the cursor where the change
    // left it; gives the text to put back when the change went past half the
    // limit: the text cut to half when it crossed in one step (a paste),
    // otherwise the last text that was exactly at half, with the cursor one
    // place back.
    std::optional<Replacement> onChanged(std::u16string_view text, int cursor);

private:
    int limit_ = -1;
    bool armed_ = true;
    std::u16string accepted_;
};

}  // namespace korven::shell
