#include "dispatch/ChunkAssembler.h"

#include "dispatch/ResultLines.h"

namespace korven::dispatch {
namespace {

bool onlyLineBreaks(std::string_view text) { return text.find_first_not_of("\r\n") == std::string_view::npos; }

} // namespace

std::optional<std::string> ChunkAssembler::feed(std::string_view bytes) {
    if (bytes.empty()) return std::nullopt;
    const bool continuing = !m_pending.empty();
    std::string text = std::move(m_pending);
    m_pending.clear();
    text.append(bytes);

    // Framed output that ended at a line feed goes on framed: at line speed
    // the port often cuts right there, and the next result's first piece
    // ("+CMT") then has no line break in front of it.
    const bool framed = continuing || m_atLineStart || text.starts_with("\r\n");
    if (framed) {
        const std::size_t end = wholeResultsEnd(text);
        // A result that never ends is let go rather than held for ever.
        if (text.size() - end <= m_limit) {
            m_pending = text.substr(end);
            text.resize(end);
        }
    }
    m_atLineStart = framed && m_pending.empty() && text.ends_with('\n');
    if (onlyLineBreaks(text)) return std::nullopt;
    return text;
}

} // namespace korven::dispatch
