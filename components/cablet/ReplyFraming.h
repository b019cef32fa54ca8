#pragma once
// Reply framing of an AT port, fed with bytes as they arrive: it splits lines
// (CR, LF or both), spots the "> " prompt, and says where the final result
// of a command ends. Final results come from one table.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace korven::cablet {

enum class FinalResult { Ok, Error, CmeError, CmsError, Prompt };

// The final result a complete line (without its terminator) stands for.
std::optional<FinalResult> finalResultOf(std::string_view line);

class ReplyFramer {
public:
    // Feeds the next bytes. When they complete a final result, returns how
    // many of them belong to the reply (up to and including the result's line
    // end); the rest came after it. nullopt while the reply goes on.
    std::optional<size_t> feed(std::string_view bytes);
    std::optional<FinalResult> result() const { return result_; }
    // The final line ended with CR as the last byte fed: an LF may follow in
    // the next bytes and still belongs to this reply.
    bool lfMayFollow() const { return lfMayFollow_; }

private:
    std::string line_;
    std::optional<FinalResult> result_;
    bool lfMayFollow_ = false;
};

} // namespace korven::cablet
