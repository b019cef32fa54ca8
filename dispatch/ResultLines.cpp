#include "dispatch/ResultLines.h"

#include "link/exchange/LineSplitter.h"
#include "link/exchange/ResultKinds.h"

namespace korven::dispatch {
namespace {

// The end of the line that starts at start, its line breaks included.
std::size_t lineEnd(std::string_view text, std::size_t start) { return atlink::lineAt(text, start).end; }

// Where the line break after the line that starts at start ends, or npos
// while that line has no line feed yet.
std::size_t endedLineEnd(std::string_view text, std::size_t start) {
    const atlink::TextLine line = atlink::lineAt(text, start);
    return line.breaks.find('\n') == std::string_view::npos ? std::string_view::npos : line.end;
}

std::string_view withoutBreaks(std::string_view line) { return atlink::firstLine(line); }

} // namespace

bool awaitsBodyLine(std::string_view line) {
    line = withoutBreaks(line);
    const atlink::ResultKind* kind = atlink::unsolicitedOf(line);
    return kind && atlink::takesNextLine(atlink::bodyOf(kind->kind, line));
}

namespace {

// The result that starts at start: its end and whether its last line has
// ended. A message header takes its body line; a +CUSD whose quote is open
// takes every line up to the one that closes it (or the text's end).
struct ResultSpan {
    std::size_t end;
    bool ended;
};

ResultSpan resultAt(std::string_view text, std::size_t start) {
    std::size_t lineStart = start;
    std::size_t end = lineEnd(text, start);
    bool whole = true;
    const std::string_view first = text.substr(start, end - start);
    if (awaitsBodyLine(first)) {
        // A PDU-mode header whose next line is not hex lost its PDU: that
        // line is a result of its own.
        const std::string_view header = withoutBreaks(first);
        const atlink::Body body = atlink::bodyOf(atlink::unsolicitedOf(header)->kind, header);
        const std::size_t nextEnd = lineEnd(text, end);
        if (atlink::fitsBody(body, withoutBreaks(text.substr(end, nextEnd - end)))) {
            lineStart = end;
            end = nextEnd;
        }
    } else if (const atlink::ResultKind* kind = atlink::unsolicitedOf(first);
               kind && kind->kind == atlink::Unsolicited::Ussd) {
        whole = atlink::cusdResultComplete(first);
        while (!whole && end < text.size()) {
            lineStart = end;
            end = lineEnd(text, end);
            whole = atlink::cusdResultComplete(text.substr(start, end - start));
        }
    }
    const bool lastLineEnded = lineStart < end && endedLineEnd(text, lineStart) == end;
    return {end, whole && lastLineEnded};
}

}  // namespace

std::vector<std::string_view> splitResults(std::string_view chunk) {
    std::vector<std::string_view> results;
    for (std::size_t start = atlink::skipLineBreaks(chunk, 0); start < chunk.size();
         start = atlink::skipLineBreaks(chunk, start)) {
        const std::size_t end = resultAt(chunk, start).end;
        results.push_back(chunk.substr(start, end - start));
        start = end;
    }
    return results;
}

std::size_t wholeResultsEnd(std::string_view text) {
    for (std::size_t start = atlink::skipLineBreaks(text, 0); start < text.size();
         start = atlink::skipLineBreaks(text, start)) {
        const ResultSpan span = resultAt(text, start);
        if (!span.ended) return start;
        start = span.end;
    }
    // A CR whose LF has not come yet stays: the next delivery would
    // otherwise start with a bare LF and pass as unframed text.
    const std::size_t lastFeed = text.rfind('\n');
    return lastFeed == std::string_view::npos ? 0 : lastFeed + 1;
}

} // namespace korven::dispatch
