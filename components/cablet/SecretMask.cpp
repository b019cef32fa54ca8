/*
 * Copies the text in one pass and puts three asterisks in place of what follows a listed command.
 */
#include "components/cablet/SecretMask.h"

#include <cctype>

namespace korven::cablet {
namespace {

// Keep these in upper case: matchesAt folds only the text, never the word.
constexpr std::string_view kSecretCommands[] = {"+CPIN=", "+CLCK=", "+CPWD="};

bool matchesAt(std::string_view text, size_t at, std::string_view word) {
    // The subtraction cannot wrap, since the caller keeps at below text.size().
    if (text.size() - at < word.size()) return false;
    for (size_t k = 0; k < word.size(); ++k)
        if (std::toupper(static_cast<unsigned char>(text[at + k])) != word[k]) return false;
    return true;
}

} // namespace

std::string maskSecrets(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        bool secret = false;
        for (auto word : kSecretCommands) {
            if (!matchesAt(text, i, word)) continue;
            out.append(text.substr(i, word.size()));
            i += word.size();
            size_t end = i;
            while (end < text.size() && text[end] != '\r' && text[end] != '\n' && text[end] != ';') ++end;
            // "AT+CPIN=" with nothing after it stays unchanged, so no parameter is made up.
            if (end > i) out += "***";
            i = end;
            secret = true;
            break;
        }
        if (!secret) out += text[i++];
    }
    return out;
}

} // namespace korven::cablet
