// The card's line protocol without a pseudo-terminal: bytes in, bytes out.
#include <gtest/gtest.h>

#include "cardsim/CardCore.h"
#include "cardsim/CardState.h"
#include "cardsim/Escapes.h"
#include "cardsim/families/AllFamilies.h"

namespace korven::cardsim {
namespace {

// Emission boundaries and delayMs are lost here, so a comparison through this helper checks the
// bytes and their order alone.
std::string joined(const std::vector<Emission>& out) {
    std::string all;
    for (const auto& e : out) all += e.bytes;
    return all;
}

// The input may hold several command lines; expected is then all their replies run together,
// because the output is collected once at the end.
struct Exchange {
    const char* name;
    bool echo;
    std::string input;
    std::string expected;
};

class CardCoreExchange : public ::testing::TestWithParam<Exchange> {};

TEST_P(CardCoreExchange, AnswersLikeTheCard) {
    // A fresh core for every row keeps what one exchange sets, such as echo or the charset, out of
    // the next. Echo is assigned before the first byte arrives, since an echoed line is part of
    // the expected output.
    CardCore core(makeFamilies());
    core.context().echo = GetParam().echo;
    core.receive(GetParam().input);
    EXPECT_EQ(joined(core.takeOutput()), GetParam().expected);
}

// In the echo rows the card returns the line with its CR but without the LF: "AT\r\n" gives "AT\r"
// and then "\r\nOK\r\n". ATE0 is itself still echoed and the line after it is not; ATE1 works the
// other way round. In the backspace row X and x are each erased by the \b behind them, which
// leaves AT+CSQ. The lambda at the end names the tests after the rows, so row names must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, CardCoreExchange,
    ::testing::Values(
        Exchange{"AttentionWithoutEcho", false, "AT\r\n", "\r\nOK\r\n"},
        Exchange{"EchoSendsTheLineBack", true, "AT\r\n", "AT\r\r\nOK\r\n"},
        Exchange{"Ate0IsEchoedThenSilent", true, "ATE0\r\nAT\r", "ATE0\r\r\nOK\r\n\r\nOK\r\n"},
        Exchange{"Ate1TurnsEchoOn", false, "ATE1\rAT\r", "\r\nOK\r\nAT\r\r\nOK\r\n"},
        Exchange{"LowerCaseCommand", false, "at+cgsn\r", "\r\n860000000000001\r\n\r\nOK\r\n"},
        Exchange{"MmiReadyCarriesVersion", false, "AT##MMIREADY?\r\n", "\r\nver2,05\r\nMMI\r\nOK\r\n"},
        Exchange{"UnknownCommandIsError", false, "AT+MODE=2\r", "\r\nERROR\r\n"},
        Exchange{"NotAnAtLineIsError", false, "hello\r", "\r\nERROR\r\n"},
        Exchange{"EmptyLineAnswersNothing", false, "\r\n\r\n", ""},
        Exchange{"BackspaceEditsTheLine", false, "AT+CSQX\bx\b\r", "\r\n+CSQ: 20,99\r\n\r\nOK\r\n"},
        Exchange{"CmeeMakesVerboseErrors", false, "AT+CMEE=1\rAT+CSCS=\"KOI8\"\r",
                 "\r\nOK\r\n\r\n+CME ERROR: 4\r\n"},
        Exchange{"CharsetSetAndRead", false, "AT+CSCS=\"UCS2\"\rAT+CSCS?\r", "\r\nOK\r\n\r\n+CSCS: \"UCS2\"\r\n\r\nOK\r\n"},
        Exchange{"SindAndCfun", false, "AT+SIND=0\rAT+CFUN=1\rAT+CFUN?\r", "\r\nOK\r\n\r\nOK\r\n\r\n+CFUN: 1\r\n\r\nOK\r\n"}),
    [](const auto& info) { return info.param.name; });

TEST(CardCore, OverlongLineAnswersErrorOnce) {
    CardCore core(makeFamilies());
    core.context().echo = false;
    // With its AT the line is kMaxLine + 12 characters long before the CR. It must yield a single
    // ERROR, not a second one for the surplus, and the AT behind it must be read as a new line.
    core.receive("AT" + std::string(CardCore::kMaxLine + 10, 'X') + "\rAT\r");
    EXPECT_EQ(joined(core.takeOutput()), "\r\nERROR\r\n\r\nOK\r\n");
}

TEST(CardCore, FaultRulesShapeTheReply) {
    CardCore core(makeFamilies());
    core.context().echo = false;
    // add() returns a value when it refuses a rule and an empty optional when it accepts it, hence
    // ASSERT_FALSE. Given neither prefix nor count, this rule fails one command, here the first
    // AT.
    ASSERT_FALSE(core.faults().add({"fail"}));
    ASSERT_FALSE(core.faults().add({"delay", "300", "AT+CSQ"}));
    // The prefix is matched without regard to case, and the count of 2 uses the rule up after two
    // commands.
    ASSERT_FALSE(core.faults().add({"silent", "at##mmiready?", "2"}));
    core.receive("AT\rAT\r");  // the first takes the one-shot failure
    EXPECT_EQ(joined(core.takeOutput()), "\r\nERROR\r\n\r\nOK\r\n");
    core.receive("AT+CSQ\r");
    auto out = core.takeOutput();
    // The reply must be one emission, so that its delay holds for the whole text and the final OK
    // cannot arrive ahead of the data.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].delayMs, 300);
    EXPECT_EQ(out[0].bytes, "\r\n+CSQ: 20,99\r\n\r\nOK\r\n");
    core.receive("AT##MMIREADY?\rAT##MMIREADY?\rAT##MMIREADY?\r");  // silent twice, then answered
    EXPECT_EQ(joined(core.takeOutput()), "\r\nver2,05\r\nMMI\r\nOK\r\n");
    // Clearing also has to drop the delay rule on AT+CSQ, which the same command shows below by
    // coming back with delay 0.
    core.faults().clear();
    core.receive("AT+CSQ\r");
    EXPECT_EQ(core.takeOutput().at(0).delayMs, 0);
}

TEST(FaultRules, RefusesMalformedRules) {
    FaultRules rules;
    for (const auto& words : std::vector<std::vector<std::string>>{
             {"delay"}, {"delay", "x"}, {"delay", "-5"}, {"fail", "AT", "0"}, {"fail", "AT", "x"},
             {"fail", "AT", "1", "extra"}, {"explode"}})
        EXPECT_TRUE(rules.add(words).has_value()) << words[0] << " " << (words.size() > 1 ? words[1] : "");
    // A refused rule must leave nothing behind, not even a partly filled entry that could match
    // later commands.
    EXPECT_TRUE(rules.rules().empty());
}

// A family that asks for text after its prompt, like a message send.
class PromptFamily final : public CommandFamily {
public:
    std::string_view name() const override { return "prompt"; }
    // An empty optional means the line is not this family's; a string is the reply to send.
    std::optional<std::string> handle(std::string_view line, CardContext&, CardOutput& out) override {
        if (line != "AT+SEND") return std::nullopt;
        // The callback receives the text once it is complete and its return value becomes the
        // reply. The final OK therefore comes from the callback, and the prompt returned below
        // carries none.
        out.expectText([](const std::string& text, bool cancelled) {
            return cancelled ? std::string("\r\nOK\r\n") : "\r\n+SEND: " + text + "\r\n\r\nOK\r\n";
        });
        return std::string("\r\n> ");
    }
    void load(const nlohmann::json&, CardContext&) override {}
    void save(nlohmann::json&) const override {}
};

TEST(CardCore, TextModeTakesRawTextUntilCtrlZOrEsc) {
    std::vector<std::unique_ptr<CommandFamily>> families;
    families.push_back(std::make_unique<PromptFamily>());
    CardCore core(std::move(families));
    core.context().echo = false;
    // The literal is split after \x1a and \x1b because a hex escape takes in every hex digit that
    // follows, and the A of AT is one. The LF after the first AT+SEND\r must not become part of
    // the text, while the CR between AB and C must. The third command gets no text, so the output
    // ends with its prompt.
    core.receive("AT+SEND\r\nAB\rC\x1a" "AT+SEND\rxyz\x1b" "AT+SEND\r");
    EXPECT_EQ(joined(core.takeOutput()),
              "\r\n> \r\n+SEND: AB\rC\r\n\r\nOK\r\n"
              "\r\n> \r\nOK\r\n"
              "\r\n> ");
}

TEST(CardState, MmiTextParsesLikeTheHandshake) {
    struct Row {
        const char* text;
        std::optional<MmiVersion> expected;
    };
    // A comma gives the version as written, "ver2,05" being version 2 with mask 5, whereas the
    // colon form "ver1:01" gives version 101 with mask 1. Text around the match is ignored.
    // Refused are version 3, a mask of 16 and a mask of one digit.
    const Row rows[] = {{"ver2,05", MmiVersion{2, 5}}, {"ver1:01", MmiVersion{101, 1}},
                        {"ver2,00", MmiVersion{2, 0}}, {"xx ver1,03 yy", MmiVersion{1, 3}},
                        {"ver3,01", std::nullopt},     {"ver2,16", std::nullopt},
                        {"ver2,5", std::nullopt},      {"", std::nullopt}};
    for (const auto& row : rows) {
        auto got = parseMmiText(row.text);
        ASSERT_EQ(got.has_value(), row.expected.has_value()) << row.text;
        if (got) {
            EXPECT_EQ(got->version, row.expected->version) << row.text;
            EXPECT_EQ(got->simMask, row.expected->simMask) << row.text;
        }
    }
}

TEST(CardState, CardSectionRoundTripsAndRejectsWrongTypes) {
    CardSettings settings;
    CardContext card;
    auto doc = nlohmann::json::parse(R"({"card": {"friendlyName": "QlxModem X", "mmiText": "ver2,03",
                                        "baud": 9600, "echo": false}, "other": 1})");
    // An empty result means success. The section has no simMask of its own, so the 3 expected
    // below is taken from the mmiText "ver2,03".
    ASSERT_FALSE(loadCardSection(doc, settings, card));
    EXPECT_EQ(settings.friendlyName, "QlxModem X");
    EXPECT_EQ(settings.baud, 9600);
    EXPECT_FALSE(card.echo);
    EXPECT_EQ(card.simMask, 3);
    // Saving writes into the document that was loaded and must leave keys outside "card" as they
    // were.
    saveCardSection(doc, settings, card);
    EXPECT_EQ(doc["card"]["mmiText"], "ver2,03");
    EXPECT_EQ(doc["other"], 1);

    CardSettings fresh;
    CardContext other;
    EXPECT_TRUE(loadCardSection(nlohmann::json::parse(R"({"card": {"baud": "fast"}})"), fresh, other));
    EXPECT_TRUE(loadCardSection(nlohmann::json::parse(R"({"card": {"simMask": 16}})"), fresh, other));
}

TEST(Escapes, ControlTextRoundTrips) {
    EXPECT_EQ(unescapeControlText(R"(\r\n+CSQ: 20,99\r\n)"), "\r\n+CSQ: 20,99\r\n");
    EXPECT_EQ(unescapeControlText(R"(a\\b\x1A\x1b)"), "a\\b\x1a\x1b");
    for (const char* bad : {"\\", "\\q", "\\x1", "\\xZZ"}) EXPECT_FALSE(unescapeControlText(bad)) << bad;
    // The length is passed because the text begins with a zero byte, where a plain C string would
    // end. Ten bytes include the literal's closing zero, so there is a zero at both ends. The
    // backslash followed by the letter r must not come back as a CR.
    const std::string bytes("\x00\x01 \\r\r\n\x7f\xff", 10);
    EXPECT_EQ(unescapeControlText(escapeControlText(bytes)), bytes);
}

} // namespace
} // namespace korven::cardsim
