#include "dispatch/ChunkAssembler.h"

#include "dispatch/ResultLines.h"

namespace korven::dispatch {
namespace {

bool onlyLineBreaks(std::string_view text) { return text.find_first_not_of("\r\n") == std::string_view::npos; }

// Where the text stops being dispatchable: after its last line break, or
// before a message header whose message line has not ended yet (the card
// sends "+CMT: ,24\r\n" and the PDU line in separate reads at line speed).
std::size_t completeEnd(std::string_view text) {
    const std::size_t lastBreak = text.rfind('\n');
    if (lastBreak == std::string_view::npos) return 0;
    std::string_view complete = text.substr(0, lastBreak + 1);
    while (!complete.empty() && (complete.back() == '\r' || complete.back() == '\n')) complete.remove_suffix(1);
    const std::size_t lineBreak = complete.rfind('\n');
    const std::size_t lastLine = lineBreak == std::string_view::npos ? 0 : lineBreak + 1;
    return awaitsBodyLine(complete.substr(lastLine)) ? lastLine : lastBreak + 1;
}

} // namespace

std::optional<std::string> ChunkAssembler::feed(std::string_view bytes) {
    const bool continuing = !m_pending.empty();
    std::string text = std::move(m_pending);
    m_pending.clear();
    text.append(bytes);

    const bool framed = continuing || text.starts_with("\r\n");
    if (framed && text.size() < m_limit) {
        const std::size_t end = completeEnd(text);
        m_pending = text.substr(end);
        text.resize(end);
    }
    if (onlyLineBreaks(text)) return std::nullopt;
    return text;
}

} // namespace korven::dispatch
