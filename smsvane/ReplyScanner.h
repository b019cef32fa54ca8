#pragma once
// Watches bytes that grow chunk by chunk for new-message indications,
// looking at each byte once. (Where a reply ends is the card link's
// framer's business.)
#include <cstddef>
#include <string_view>

namespace korven::sms {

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
