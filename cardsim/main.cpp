// korven-cardsim: a simulated modem card on a pseudo-terminal, and the client
// of its control channel.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cardsim/CardServer.h"
#include "cardsim/ControlProtocol.h"
#include "cardsim/families/AllFamilies.h"

namespace {

const char* const kUsage =
    "usage: korven-cardsim [--state FILE] [--control SOCKET] [--name TEXT] [--mmi TEXT]\n"
    "                      [--baud N] [--no-register]\n"
    "       korven-cardsim ctl SOCKET COMMAND [WORD...]\n"
    "Prints the card's device path and its control socket, one a line, then serves\n"
    "until SIGTERM/SIGINT or the control command quit. See docs/cardsim.md.\n";

// Expects argv as program, "ctl", socket, then at least one command word. Exit status is 0 for
// success, 1 when the call or command fails and 2 for wrong usage.
int runClient(int argc, char** argv) {
    if (argc < 4) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::vector<std::string> words(argv + 3, argv + argc);
    auto answer = korven::cardsim::callControl(argv[2], words);
    std::FILE* stream = answer.ok ? stdout : stderr;
    if (!answer.reply.empty()) std::fprintf(stream, "%s\n", answer.reply.c_str());
    return answer.ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // Checked before option parsing, so "ctl" is recognised only as the first argument.
    if (argc >= 2 && std::strcmp(argv[1], "ctl") == 0) return runClient(argc, argv);

    korven::cardsim::ServerOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Captures `i` by reference and advances it, so the loop does not read the value as
        // another option. A missing value exits the process straight from here.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "korven-cardsim: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--state") options.stateFile = value();
        else if (arg == "--control") options.controlPath = value();
        else if (arg == "--name") options.friendlyName = value();
        else if (arg == "--mmi") options.mmiText = value();
        else if (arg == "--baud") {
            char* end = nullptr;
            const char* text = value();
            long baud = std::strtol(text, &end, 10);
            // An empty string needs its own test, since `strtol` then leaves `end` at the
            // terminator. "9600x" fails on the leftover x, and an overflowing number saturates and
            // fails the range check, which also keeps the cast to int lossless.
            if (*text == '\0' || *end != '\0' || baud < 0 || baud > 4000000) {
                std::fprintf(stderr, "korven-cardsim: bad baud rate %s\n", text);
                return 2;
            }
            options.baud = static_cast<int>(baud);
        } else if (arg == "--no-register") options.noRegister = true;
        else if (arg == "--help" || arg == "-h") {
            // Help that was asked for goes to stdout with status 0, and arguments after it are not
            // examined.
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "korven-cardsim: unknown argument %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }
    // `options` is moved from here and must not be read afterwards.
    korven::cardsim::CardServer server(std::move(options), korven::cardsim::makeFamilies());
    std::string why;
    if (!server.start(&why)) {
        std::fprintf(stderr, "korven-cardsim: %s\n", why.c_str());
        return 2;
    }
    // Whatever `run` returns becomes the exit status; a failed start has already ended with 2.
    return server.run();
}
