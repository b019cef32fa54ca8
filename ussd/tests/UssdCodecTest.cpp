// +CUSD results as cards write them (text, packed and unpacked septets,
// UCS2, language prefixes, missing or unquoted fields) and the request
// line in each character set, with what must never reach the card.
#include <gtest/gtest.h>

#include <string>

#include "ussd/CusdCollector.h"
#include "ussd/UssdCodec.h"

namespace korven::ussd {
namespace {

// Pairs exact wire strings with the values that decodeCusd, parseCscsReply, encodeUssdRequest and
// CusdCollector must give for them. Decoding cases are AnswerRow values, each run as a test of its
// own, while request cases are RequestRow values looped over inside one test. The codec calls
// share no state; a collector is fed repeatedly, because what it holds between calls is the thing
// under test.
struct AnswerRow {
    const char* name;
    std::string line;
    Charset charset;
    UssdStatus status;
    std::u16string text;
    PayloadForm form;
    std::optional<int> dcs;
    std::string language = {};
};

class AnswerDecoding : public ::testing::TestWithParam<AnswerRow> {};

TEST_P(AnswerDecoding, GivesTheNetworksText) {
    const auto& row = GetParam();
    const auto answer = decodeCusd(row.line, row.charset);
    // Has to be an ASSERT: the lines below read through the optional, which is undefined when it
    // is empty.
    ASSERT_TRUE(answer.has_value());
    // The status is <m> as sent, so EndedWithAText stays Terminated here although it carries text;
    // UssdSession::answered is what turns that pair into Outcome::Answered.
    EXPECT_EQ(answer->status, row.status);
    EXPECT_EQ(answer->text, row.text);
    // Says which reading won where several are possible. CAFE and 12345678 are valid hex yet stay
    // Text, while 0031003200330034, also digits only, is taken as UTF-16 and gives 1234.
    EXPECT_EQ(answer->form, row.form);
    // The coding is reported as the card wrote it, even where the payload contradicts it:
    // Ucs2PayloadUnderDcs15 keeps 15. A missing field stays nullopt and is not filled with a
    // default.
    EXPECT_EQ(answer->dcs, row.dcs);
    // The prefix must leave the text and turn up here. Under 17 it is two packed septets: F2 3A
    // gives 72 and 75 hex, "ru", and UTF-16 follows. Under 16 it is "en" and a carriage return.
    EXPECT_EQ(answer->language, row.language);
}

using F = PayloadForm;
using S = UssdStatus;
constexpr Charset kGsm = Charset::Gsm;

// The last argument names each test after its row, so a name must be unique and hold only letters,
// digits or underscores. The two pad rows cover seven septets in seven octets: 49 of 56 bits are
// used, and the spare seven look like an eighth septet. A last octet of 00 makes it 0, which is
// '@' in the GSM alphabet, and 1A makes it 0D, a carriage return; neither may appear after
// 1234567.
INSTANTIATE_TEST_SUITE_P(
    Cards, AnswerDecoding,
    ::testing::Values(
        AnswerRow{"TextInGsm", "+CUSD: 0,\"Your balance is 12.50 CNY\",15", kGsm, S::Done, u"Your balance is 12.50 CNY",
                  F::Text, 15},
        AnswerRow{"PackedHexInGsm", "+CUSD: 0,\"D9775D0E1287D961F7B80C4ACF413199AB06030D9D59\",15", kGsm, S::Done,
                  u"Your balance is 12.50 CNY", F::PackedHex, 15},
        AnswerRow{"UnpackedHexInGsm", "+CUSD: 0,\"596F75722062616C616E63652069732031322E353020434E59\",15", kGsm,
                  S::Done, u"Your balance is 12.50 CNY", F::UnpackedHex, 15},
        AnswerRow{"Ucs2Dcs72", "+CUSD: 0,\"04110430043B0430043D0441003A002000310032002C0035003000200440002E\",72", kGsm,
                  S::Done, u"Баланс: 12,50 р.", F::Ucs2Hex, 72},
        AnswerRow{"Ucs2WithLanguageDcs17", "+CUSD: 0,\"F23A04110430043B0430043D0441\",17", kGsm, S::Done, u"Баланс",
                  F::Ucs2Hex, 17, "ru"},
        AnswerRow{"SevenBitWithLanguageDcs16", "+CUSD: 0,\"en\rBalance 5\",16", kGsm, S::Done, u"Balance 5", F::Text,
                  16, "en"},
        AnswerRow{"Ucs2PayloadUnderDcs15", "+CUSD: 0,\"4F59989D00310032002E003500305143\",15", kGsm, S::Done,
                  u"余额12.50元", F::Ucs2Hex, 15},
        AnswerRow{"Ucs2OfDigitsUnderDcs15", "+CUSD: 0,\"0031003200330034\",15", kGsm, S::Done, u"1234", F::Ucs2Hex, 15},
        AnswerRow{"ANumberStaysANumber", "+CUSD: 0,\"12345678\",15", kGsm, S::Done, u"12345678", F::Text, 15},
        AnswerRow{"ShortHexLettersStayText", "+CUSD: 0,\"CAFE\",15", kGsm, S::Done, u"CAFE", F::Text, 15},
        AnswerRow{"MissingDcs", "+CUSD: 0,\"Balance 5.00\"", kGsm, S::Done, u"Balance 5.00", F::Text, std::nullopt},
        AnswerRow{"UnquotedText", "+CUSD: 0,Balance 5.00,15", kGsm, S::Done, u"Balance 5.00", F::Text, 15},
        AnswerRow{"UnquotedPackedHex", "+CUSD:0,C2303BEC1E977535,15", kGsm, S::Done, u"Balance:5", F::PackedHex, 15},
        AnswerRow{"PackedZeroPadIsNoAt", "+CUSD: 0,\"31D98C56B3DD00\",15", kGsm, S::Done, u"1234567", F::PackedHex, 15},
        AnswerRow{"PackedCrPadIsNoText", "+CUSD: 0,\"31D98C56B3DD1A\",15", kGsm, S::Done, u"1234567", F::PackedHex, 15},
        AnswerRow{"Ucs2CharsetIsHex", "+CUSD: 0,\"00420061006C0061006E00630065003A0035\",15", Charset::Ucs2, S::Done,
                  u"Balance:5", F::Ucs2Hex, 15},
        AnswerRow{"PackedHexInUcs2Charset", "+CUSD: 0,\"C2303BEC1E977535\",15", Charset::Ucs2, S::Done, u"Balance:5",
                  F::PackedHex, 15},
        AnswerRow{"HexCharsetIsUnpacked", "+CUSD: 0,\"42616C616E63653A35\",15", Charset::Hex, S::Done, u"Balance:5",
                  F::UnpackedHex, 15},
        AnswerRow{"MenuOverLines", "+CUSD: 1,\"Menu\r\n1 Balance\r\n\r\n2 Bonus\",15", kGsm, S::ReplyWanted,
                  u"Menu\n1 Balance\n\n2 Bonus", F::Text, 15},
        AnswerRow{"PackedMenu", "+CUSD: 1,\"CDB2BBAE8881846176D83D2E2B6420E1DB5D9F03\",15", kGsm, S::ReplyWanted,
                  u"Menu\n1 Balance\n2 Bonus", F::PackedHex, 15},
        AnswerRow{"QuoteInsideTheText", "+CUSD: 0,\"Say \"hi\" now\", 15", kGsm, S::Done, u"Say \"hi\" now", F::Text,
                  15},
        AnswerRow{"GsmControlPositions", "+CUSD: 0,\"Cost 5\x02\",15", kGsm, S::Done, u"Cost 5$", F::Text, 15},
        AnswerRow{"NeverClosedQuote", "+CUSD: 0,\"Balance 5", kGsm, S::Done, u"Balance 5", F::Text, std::nullopt},
        AnswerRow{"TerminatedByTheNetwork", "\r\n+CUSD: 2\r\n", kGsm, S::Terminated, u"", F::None, std::nullopt},
        // Written down from 23.038's default alphabet table: the letters a
        // German network's menu uses, as a card in "GSM" sends them.
        AnswerRow{"GsmCharsetIsTheDefaultAlphabet", "+CUSD: 1,\"Bitte w{hlen: 1 Guthaben, 2 ^ber uns\",15", kGsm,
                  S::ReplyWanted, u"Bitte wählen: 1 Guthaben, 2 Über uns", F::Text, 15},
        AnswerRow{"GsmCharsetSymbols", "+CUSD: 0,\"Kosten 5\x02 ~ 5\x01 @ 1.\",15", kGsm, S::Done,
                  u"Kosten 5$ ü 5£ ¡ 1.", F::Text, 15},
        AnswerRow{"IraStaysAscii", "+CUSD: 0,\"a{b}@\",15", Charset::Ira, S::Done, u"a{b}@", F::Text, 15},
        AnswerRow{"Ucs2StopsAtItsTerminator",
                  "+CUSD: 0,\"00420061006C0061006E006300650000000000000000000000000000\",72", kGsm, S::Done, u"Balance",
                  F::Ucs2Hex, 72},
        AnswerRow{"EndedWithAText", "+CUSD: 2,\"Session ended by the network\",15", kGsm, S::Terminated,
                  u"Session ended by the network", F::Text, 15},
        AnswerRow{"NotSupported", "+CUSD: 4", kGsm, S::NotSupported, u"", F::None, std::nullopt},
        AnswerRow{"NetworkTimeout", "+CUSD:5", kGsm, S::NetworkTimeout, u"", F::None, std::nullopt}),
    [](const auto& info) { return info.param.name; });

// Each line breaks one thing: <m> is no number, is outside 0 to 5, or is missing; the result is
// another command's; the plus is absent; a semicolon stands where the comma belongs.
TEST(AnswerDecoding, RefusesWhatIsNoUssdResult) {
    for (const char* line : {"+CUSD: x", "+CUSD: 7,\"a\",15", "+CUSD:", "+CSQ: 20,99", "CUSD: 0", "+CUSD: 0;\"a\""})
        EXPECT_FALSE(decodeCusd(line, kGsm).has_value()) << line;
}

// Covers a whole reply with its OK as well as the bare line. An unknown set and a reply without
// one both give nullopt, which UssdSession::send turns into Charset::Gsm.
TEST(CharsetReply, NamesTheSet) {
    EXPECT_EQ(parseCscsReply("\r\n+CSCS: \"UCS2\"\r\n\r\nOK\r\n"), Charset::Ucs2);
    EXPECT_EQ(parseCscsReply("+CSCS: \"gsm\""), Charset::Gsm);
    EXPECT_EQ(parseCscsReply("+CSCS: \"8859-1\""), Charset::Latin1);
    EXPECT_EQ(parseCscsReply("+CSCS: \"UTF-8\""), std::nullopt);
    EXPECT_EQ(parseCscsReply("\r\nOK\r\n"), std::nullopt);
}

// The defaults describe success, so an accepted text lists only its line; a refused one expects an
// empty line, leaving no partial command to send by mistake.
struct RequestRow {
    const char* name;
    std::u16string text;
    Charset charset;
    std::string line;
    RequestError error = RequestError::None;
    char16_t offending = 0;
};

TEST(RequestEncoding, GoesInTheCardsSetAndNeverBreaksTheCommand) {
    // The length limits come from 160 octets: 160 * 8 / 7 gives 182 septets, and two octets per
    // character give 80 in UCS2, so 183 and 81 are refused. A quote passes in UCS2 because it
    // travels as 0022, but a carriage return is refused even there. '$' is refused in GSM since
    // that alphabet has it at 02, not at its ASCII position 24 hex.
    const RequestRow rows[] = {
        {"code", u"*100#", kGsm, "AT+CUSD=1,\"*100#\",15\r\n"},
        {"codeInUcs2", u"*100#", Charset::Ucs2, "AT+CUSD=1,\"002A0031003000300023\",15\r\n"},
        {"codeInHex", u"*100#", Charset::Hex, "AT+CUSD=1,\"2A31303023\",15\r\n"},
        {"cyrillicInUcs2", u"Да", Charset::Ucs2, "AT+CUSD=1,\"04140430\",72\r\n"},
        {"quoteInUcs2IsHex", u"a\"b", Charset::Ucs2, "AT+CUSD=1,\"006100220062\",15\r\n"},
        {"quote", u"1\",0\r\nAT+CFUN=0", kGsm, "", RequestError::Unsafe, u'"'},
        {"semicolon", u"1;+CFUN=0", Charset::Ira, "", RequestError::Unsafe, u';'},
        {"backslash", u"1\\22", kGsm, "", RequestError::Unsafe, u'\\'},
        {"carriageReturn", u"1\rAT", Charset::Ucs2, "", RequestError::Unsafe, u'\r'},
        {"cyrillicInGsm", u"Да", kGsm, "", RequestError::NotInCharset, u'Д'},
        {"dollarIsElsewhereInGsm", u"5$", kGsm, "", RequestError::NotInCharset, u'$'},
        {"cyrillicInHex", u"Д", Charset::Hex, "", RequestError::NotInCharset, u'Д'},
        {"empty", u"", kGsm, "", RequestError::Empty},
        {"tooLong", std::u16string(183, u'1'), kGsm, "", RequestError::TooLong},
        {"tooLongUcs2", std::u16string(81, u'Д'), Charset::Ucs2, "", RequestError::TooLong},
        {"longest", std::u16string(182, u'1'), kGsm, "AT+CUSD=1,\"" + std::string(182, '1') + "\",15\r\n"},
    };
    for (const auto& row : rows) {
        const UssdRequest request = encodeUssdRequest(row.text, row.charset);
        EXPECT_EQ(request.line, row.line) << row.name;
        EXPECT_EQ(request.error, row.error) << row.name;
        // Where several characters are bad, the first counts: the "quote" row also holds a
        // carriage return further on, yet '"' is reported.
        EXPECT_EQ(request.offending, row.offending) << row.name;
    }
}

TEST(CusdCollector, JoinsPiecesAndLinesAndIgnoresOtherResults) {
    const std::string wire =
        "\r\n+CSQ: 20,99\r\n\r\n+CUSD: 1,\"Menu\r\n1 Balance\r\n\r\n2 Bonus\",15\r\n\r\nRING\r\n\r\n+CUSD: 2\r\n";
    // One byte at a time splits each CR LF pair and the "+CUSD" prefix itself, seven cuts at
    // uneven places, and the full size delivers everything in one call. The results must not
    // depend on the cut.
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, wire.size()}) {
        CusdCollector collector;
        std::vector<std::string> results;
        for (std::size_t at = 0; at < wire.size(); at += piece)
            for (auto& r : collector.feed(std::string_view(wire).substr(at, piece))) results.push_back(r);
        ASSERT_EQ(results.size(), 2u) << piece;
        // Line ends inside the quotes do not end the result. Those after "Menu" and "1 Balance"
        // become a single \n, while the blank line keeps its \r\n; decodeCusd evens that out
        // later, as MenuOverLines expects.
        EXPECT_EQ(results[0], "+CUSD: 1,\"Menu\n1 Balance\n\r\n2 Bonus\",15") << piece;
        EXPECT_EQ(results[1], "+CUSD: 2") << piece;
    }
}

TEST(CusdCollector, AQuoteThatNeverClosesEndsAtTheBound) {
    CusdCollector collector;
    // The line end does not complete the result while the quote is open, so nothing may come out
    // yet.
    EXPECT_TRUE(collector.feed("+CUSD: 1,\"open\r\n").empty());
    std::vector<std::string> results;
    // Stops at the first feed that yields something. The cap keeps a collector without a bound
    // from looping forever, but it also limits the input to 14,000 bytes, so a kMaxResult raised
    // beyond that fails the next assertion.
    for (int i = 0; i < 1000 && results.empty(); ++i) results = collector.feed("line of menu\r\n");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_GE(results[0].size(), CusdCollector::kMaxResult);
    // The bound may be passed by about the line that crosses it, here 14 bytes, so 32 leaves room
    // without allowing a second kind of growth.
    EXPECT_LT(results[0].size(), CusdCollector::kMaxResult + 32);
    // After giving up on the open quote the collector must be back between results; if it still
    // thought itself inside the text, this result would be swallowed.
    EXPECT_EQ(collector.feed("\r\n+CUSD: 0,\"next\",15\r\n"), std::vector<std::string>{"+CUSD: 0,\"next\",15"});
}

}  // namespace
}  // namespace korven::ussd
