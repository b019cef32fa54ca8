#pragma once
// The port hands over bytes as they come off the line, so a framed result
// ("\r\n^SYSINFO:2,3,0,15,1\r\n") can arrive in two pieces; parsed apart,
// each piece gives wrong fields. The assembler holds back an unfinished
// last line of framed output (and a message header with it, until its
// message line has ended, and a +CUSD until its quote has closed) and puts
// it in front of the next delivery.
// Unframed text (no leading CR or LF, nothing held, not right behind
// framed output) passes as it is.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace korven::dispatch {

class ChunkAssembler {
public:
    // limit: the longest unfinished result held; one longer is handed on as
    // it is. Whole results are handed on however many a delivery holds.
    explicit ChunkAssembler(std::size_t limit) : m_limit(limit) {}

    // The text to dispatch now, if any.
    std::optional<std::string> feed(std::string_view bytes);
    const std::string& pending() const { return m_pending; }

private:
    std::size_t m_limit;
    std::string m_pending;
    bool m_atLineStart = false;  // the last framed text ended at a line feed
};

} // namespace korven::dispatch
