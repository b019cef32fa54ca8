#include "dispatch/ChunkAssembler.h"

#include "dispatch/ResultLines.h"
#include "link/exchange/LineSplitter.h"

namespace korven::dispatch {
namespace {

bool onlyLineBreaks(std::string_view text) { return atlink::skipLineBreaks(text, 0) == text.size(); }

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
    // A line break alone is framing too: at a slow line the port may hand
    // over the CR and the LF in front of a result one by one.
    const bool framed = continuing || m_atLineStart || atlink::isLineBreak(text.front());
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
