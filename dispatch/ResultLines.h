#pragma once
// A chunk from the card holds any number of results, each framed by line
// breaks ("\r\n+CSQ: 20,99\r\n\r\n+CSQ: 21,99\r\n"). Each result is handed on
// by itself, in the order it came, so a later result of one kind replaces an
// earlier one and never the other way round.
#include <string_view>
#include <vector>

namespace korven::dispatch {

// A delivered-message or status-report header whose message is on the next
// line: "+CMT: [<alpha>],<length>" (and the text-mode "+CMT: <oa>,...",
// whose body also follows) and "+CDS: <length>". The text-mode status
// report "+CDS: <fo>,<mr>,..." is complete in one line.
bool awaitsBodyLine(std::string_view line);

// The results of a chunk in order: every non-empty line with the line break
// that ends it, a message header together with its body line, a +CUSD with
// every line up to its closing quote (the network's menu lines, such as
// "1 RING tones", are its text, not results of their own). Blank lines are dropped; text without
// a line break is one result.
std::vector<std::string_view> splitResults(std::string_view chunk);

// How much of text is whole results: up to the start of a result whose
// last line has not ended, whose body line is still due or whose quote is
// still open.
std::size_t wholeResultsEnd(std::string_view text);

} // namespace korven::dispatch
