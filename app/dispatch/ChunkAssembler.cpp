/*
 * Joins the chunks read from a port into text that ends on a line break, carrying an unfinished
 * line over to the next call. Text that is nothing but line breaks is swallowed.
 */
#include "app/dispatch/ChunkAssembler.h"

namespace korven::dispatch {
namespace {

bool onlyLineBreaks(std::string_view text) { return text.find_first_not_of("\r\n") == std::string_view::npos; }

// "+CMT:" and "+CDS:" are a header line followed by the message line; a
// header that ends the text is held until its message line has come.
std::size_t awaitedBodyStart(std::string_view text) {
    std::string_view body = text;
    while (body.ends_with("\r\n")) body.remove_suffix(2);
    const auto lastBreak = body.rfind("\r\n");
    // In "\r\nOK\r\n+CMT: ,24\r\n" the last line starts at 6, so the OK goes out and the header
    // waits.
    const std::size_t start = lastBreak == std::string_view::npos ? 0 : lastBreak + 2;
    const std::string_view line = body.substr(start);
    return line.starts_with("+CMT:") || line.starts_with("+CDS:") ? start : std::string_view::npos;
}

} // namespace

std::optional<std::string> ChunkAssembler::feed(std::string_view bytes) {
    // Must be read before the move below empties m_pending; a continuation counts as framed even
    // without a leading line break.
    const bool continuing = !m_pending.empty();
    std::string text = std::move(m_pending);
    m_pending.clear();
    text.append(bytes);

    const bool framed = continuing || text.starts_with("\r\n");
    // At the limit nothing is held any longer, so a message line that never comes cannot make the
    // held text grow without end.
    if (framed && text.ends_with('\n') && text.size() < m_limit) {
        const std::size_t header = awaitedBodyStart(text);
        if (header != std::string::npos) {
            m_pending = text.substr(header);
            text.resize(header);
            if (onlyLineBreaks(text)) return std::nullopt;
            return text;
        }
    }
    if (!framed || text.ends_with('\n') || text.size() >= m_limit) {
        if (onlyLineBreaks(text)) return std::nullopt;
        return text;
    }
    const auto lastBreak = text.rfind("\r\n");
    // "\r\nOK\r\n+CM" is cut at 6 and "+CM" waits. With no break at all, everything waits and the
    // empty rest yields nullopt.
    const std::size_t complete = lastBreak == std::string::npos ? 0 : lastBreak + 2;
    m_pending = text.substr(complete);
    text.resize(complete);
    if (onlyLineBreaks(text)) return std::nullopt;
    return text;
}

} // namespace korven::dispatch
