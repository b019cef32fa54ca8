// Prints the state file of the card the user-level benchmarks run against
// (scripts/bench.sh): the phonebooks, the messages, or both.
//   bench_state phonebook|sms|all [BAUD]
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "bench/BenchCards.h"

int main(int argc, char** argv) try {
    const std::string_view what = argc > 1 ? argv[1] : "all";
    nlohmann::json state = nlohmann::json::object();
    if (what == "phonebook" || what == "all") state.update(korven::bench::phonebookState());
    if (what == "sms" || what == "all") state.update(korven::bench::smsState());
    state["card"] = {{"mmiText", "ver2,01"}, {"baud", argc > 2 ? std::atoi(argv[2]) : 115200}};
    std::printf("%s\n", state.dump(1).c_str());
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "bench_state: %s\n", e.what());
    return 1;
}
