#pragma once
// Watches a reply that grows chunk by chunk for the results that end an
// exchange and for new-message indications. Each call looks only at the
// new bytes plus an overlap one shorter than the longest pattern, so a
// paced line costs linear time, yet the outcome equals a search of the
// whole reply after every chunk.
#include <cstddef>
#include <string_view>

namespace korven::sms {

enum class ReplyOutcome { Pending, Success, Failure };

class FinalResultScanner {
public:
    // promptEnds: whether the send prompt ">" ends the exchange (the list
    // reply never carries a prompt, so it waits for OK or an error only).
    explicit FinalResultScanner(bool promptEnds = true) : promptEnds_(promptEnds) {}
    // reply: the whole reply so far; length only grows between calls.
    ReplyOutcome update(const char* reply, std::size_t length);
    void reset() { scanned_ = 0; }

private:
    bool promptEnds_;
    std::size_t scanned_ = 0;
};

// Finds "+CMTI: <mem>,<index>\r\n" lines, each one once. An indication
// whose line is not complete yet is kept for the next call.
class IndicationScanner {
public:
    // Calls onIndex for every complete indication in the new bytes. Returns
    // false when the reply ends inside an indication.
    template <typename OnIndex>
    bool update(const char* reply, std::size_t length, OnIndex onIndex) {
        int index = 0;
        for (;;) {
            const Step step = next(reply, length, index);
            if (step == Step::Found) {
                onIndex(index);
                continue;
            }
            return step == Step::Done;
        }
    }
    void reset() { next_ = 0; }

private:
    enum class Step { Found, Done, Incomplete };
    Step next(const char* reply, std::size_t length, int& index);
    std::size_t next_ = 0;
};

// Byte search (a zero byte in the reply does not end it).
std::size_t findBytes(const char* data, std::size_t length, std::string_view pattern, std::size_t from = 0);
inline constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

} // namespace korven::sms
