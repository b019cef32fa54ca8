/*
 * Carries control words and their answers over a Unix stream socket, one line of JSON in each
 * direction. JSON's own escaping keeps a newline inside a word from ending the line early. The
 * client call connects, sends the encoded request, collects bytes up to the first newline and
 * decodes what stands before it. The decoders give nullopt for malformed input, which the client
 * call turns into an answer with ok false.
 */
#include "cardsim/ControlProtocol.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace korven::cardsim {

std::string encodeControlRequest(const std::vector<std::string>& words) {
    // Invalid UTF-8 in a word is replaced rather than throwing.
    return nlohmann::json(words).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::optional<std::vector<std::string>> decodeControlRequest(const std::string& line) {
    // With exceptions turned off, a syntax error yields a discarded value, which is tested next.
    auto doc = nlohmann::json::parse(line, nullptr, false);
    if (doc.is_discarded() || !doc.is_array()) return std::nullopt;
    std::vector<std::string> words;
    for (const auto& word : doc) {
        if (!word.is_string()) return std::nullopt;
        words.push_back(word.get<std::string>());
    }
    return words;
}

std::string encodeControlAnswer(const ControlAnswer& answer) {
    nlohmann::json doc = {{"ok", answer.ok}, {"reply", answer.reply}};
    return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::optional<ControlAnswer> decodeControlAnswer(const std::string& line) {
    auto doc = nlohmann::json::parse(line, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    auto ok = doc.find("ok");
    auto reply = doc.find("reply");
    // Both fields must be present with the right type; further keys are ignored.
    if (ok == doc.end() || !ok->is_boolean() || reply == doc.end() || !reply->is_string()) return std::nullopt;
    return ControlAnswer{ok->get<bool>(), reply->get<std::string>()};
}

ControlAnswer callControl(const std::string& socketPath, const std::vector<std::string>& words, int timeoutMs) {
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The path needs room for its closing NUL, so one exactly as long as sun_path is refused too;
    // the copy below relies on this.
    if (socketPath.size() >= sizeof address.sun_path) return {false, "socket path too long"};
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {false, std::string("socket: ") + std::strerror(errno)};
    // Callers build the reason first, so the close cannot change the errno it quotes.
    auto fail = [&](std::string why) {
        ::close(fd);
        return ControlAnswer{false, std::move(why)};
    };
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return fail("cannot connect to " + socketPath + ": " + std::strerror(errno));
    const std::string request = encodeControlRequest(words);
    size_t done = 0;
    while (done < request.size()) {
        // The socket may take only part of the request, so done advances by what was taken.
        // MSG_NOSIGNAL turns a vanished peer into an error instead of a SIGPIPE.
        ssize_t n = ::send(fd, request.data() + done, request.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(std::string("send: ") + std::strerror(errno));
        done += static_cast<size_t>(n);
    }
    // One deadline covers the whole answer, however many pieces it arrives in; connecting and
    // sending do not count towards it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string answer;
    while (answer.find('\n') == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return fail("no answer from the card");
        pollfd p{fd, POLLIN, 0};
        int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return fail("no answer from the card");
        char chunk[4096];
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        // Zero means the peer closed before a newline came.
        if (n <= 0) return fail("the card closed the control connection");
        answer.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    auto decoded = decodeControlAnswer(answer.substr(0, answer.find('\n')));
    if (!decoded) return {false, "malformed answer from the card"};
    return *decoded;
}

} // namespace korven::cardsim
