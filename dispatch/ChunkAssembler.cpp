#include "dispatch/ChunkAssembler.h"

#include "dispatch/ResultLines.h"

namespace korven::dispatch {
namespace {

bool onlyLineBreaks(std::string_view text) { return text.find_first_not_of("\r\n") == std::string_view::npos; }

} // namespace

std::optional<std::string> ChunkAssembler::feed(std::string_view bytes) {
    const bool continuing = !m_pending.empty();
    std::string text = std::move(m_pending);
    m_pending.clear();
    text.append(bytes);

    const bool framed = continuing || text.starts_with("\r\n");
    if (framed && text.size() < m_limit) {
        const std::size_t end = wholeResultsEnd(text);
        m_pending = text.substr(end);
        text.resize(end);
    }
    if (onlyLineBreaks(text)) return std::nullopt;
    return text;
}

} // namespace korven::dispatch
