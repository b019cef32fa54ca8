// The PDU codec against vectors written down by hand from 3GPP TS 23.040
// and 23.038 and from messages real phones produce: hex in, every field out.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <vector>
#include <string>

#include "smsvane/GsmAlphabet.h"
#include "smsvane/PduCodec.h"

using namespace korven;
using namespace korven::sms;

namespace {

std::u16string u16(const char16_t* s) { return s; }

SmsRecord outgoing(const char16_t* to, const char16_t* text, bool ucs2 = false) {
    SmsRecord r{};
    std::u16string(to).copy(r.address, 21);
    const std::u16string t(text);
    t.copy(r.text, 161);
    r.ucs2 = ucs2;
    r.length = static_cast<int>(t.size());
    return r;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

struct EncodeRow {
    const char* name;
    SmsRecord record;
    const char* hex;
    int tpduLength;
};

class EncodeSubmit : public ::testing::TestWithParam<EncodeRow> {};

TEST_P(EncodeSubmit, WritesExactHex) {
    const auto& row = GetParam();
    EncodedSubmit out;
    encodeSubmit(row.record, out);
    EXPECT_EQ(std::string(out.hex), row.hex);
    EXPECT_EQ(out.hexLength, static_cast<int>(std::string(row.hex).size()));
    EXPECT_EQ(out.tpduLength, row.tpduLength);
}

SmsRecord concatenated(SmsRecord r, int ref, int parts, int seq) {
    r.concatenated = 1;
    r.reference = ref;
    r.parts = parts;
    r.sequence = seq;
    return r;
}

SmsRecord withReport(SmsRecord r, int hours) {
    r.statusReport = 1;
    r.validity = hours;
    return r;
}

INSTANTIATE_TEST_SUITE_P(
    Vectors, EncodeSubmit,
    ::testing::Values(
        // Filler F in upper case, digits swapped in pairs; "abc" packs to 61 F1 18.
        EncodeRow{"abc_international", outgoing(u"+12345", u"abc"), "0011000591" "2143F5" "0000a7" "03" "61f118", 14},
        EncodeRow{"hellohello_national", outgoing(u"12345", u"hellohello"),
                  "0011000581" "2143F5" "0000a7" "0a" "e8329bfd4697d9ec37", 20},
        // Header 050003, then 'a' shifted left by one (C2), then "bc" packed.
        EncodeRow{"concatenated_7bit", concatenated(outgoing(u"+12345", u"abc"), 7, 3, 2),
                  "0051000591" "2143F5" "0000a7" "0a" "0500030703" "02" "c2e231", 20},
        EncodeRow{"ucs2_two_chars", outgoing(u"10086", u"\u4F60\u597D", true),
                  "0011000581" "0180F6" "0008a7" "04" "4f60597d", 15},
        EncodeRow{"ucs2_concatenated", concatenated(outgoing(u"10086", u"\u4F60\u597D", true), 0, 2, 1),
                  "0051000581" "0180F6" "0008a7" "0a" "050003000201" "4f60597d", 21},
        // Status report requested (0x20), 24 hours -> 167 (a7).
        EncodeRow{"report_and_validity", withReport(outgoing(u"+46708251358", u"hellohello"), 96),
                  "0031000b91" "6407281553F8" "0000aa" "0a" "e8329bfd4697d9ec37", 23},
        // GSM 03.38: '@' is septet 0, '$' 2, '_' 17, '[' escape 3C, euro escape 65.
        EncodeRow{"gsm_default_and_extension", outgoing(u"1", u"@\u00A3$"), "0011000181" "F1" "0000a7" "03" "808000", 12},
        EncodeRow{"euro_escape", outgoing(u"1", u"\u20AC"), "0011000181" "F1" "0000a7" "02" "9b32", 11}),
    [](const auto& info) { return std::string(info.param.name); });

struct DecodeRow {
    const char* name;
    const char* hex;
    int tpduLength;
    const char16_t* address;
    const char16_t* text;
    int length;
    int ucs2;
    const char16_t* timestamp;
    int hasSmsc;
    int validity;
    int concatenated, reference, parts, sequence;
};

class DecodePdu : public ::testing::TestWithParam<DecodeRow> {};

TEST_P(DecodePdu, FillsEveryField) {
    const auto& row = GetParam();
    const std::string hex = row.hex;
    SmsRecord r;
    ASSERT_TRUE(decodePdu(hex.data(), hex.size(), row.tpduLength, r));
    EXPECT_EQ(u16(r.address), row.address);
    EXPECT_EQ(u16(r.text), row.text);
    EXPECT_EQ(r.length, row.length);
    EXPECT_EQ(r.ucs2, row.ucs2);
    EXPECT_EQ(u16(r.timestamp), row.timestamp);
    EXPECT_EQ(r.hasSmsc, row.hasSmsc);
    EXPECT_EQ(r.validity, row.validity);
    EXPECT_EQ(r.concatenated, row.concatenated);
    EXPECT_EQ(r.reference, row.reference);
    EXPECT_EQ(r.parts, row.parts);
    EXPECT_EQ(r.sequence, row.sequence);
}

INSTANTIATE_TEST_SUITE_P(
    Vectors, DecodePdu,
    ::testing::Values(
        // A DELIVER as a phone lists it: service centre +27381000015, sender
        // type C8 (no '+'), time 99-03-29 15:16:59 (zone dropped).
        DecodeRow{"deliver_7bit", "07917283010010F5040BC87238880900F10000993092516195800AE8329BFD4697D9EC37", 28,
                  u"27838890001", u"hellohello", 10, 0, u"99-03-29 15:16:59", 1, 0, 0, 0, 0, 0},
        DecodeRow{"deliver_ucs2",
                  "0891683108200505F0" "04" "0D91683112345678F9" "0008" "32105121430523" "04" "4F60597D", 24,
                  u"+8613214365879", u"\u4F60\u597D", 4, 1, u"23-01-15 12:34:50", 1, 0, 0, 0, 0, 0},
        // Type 0x81 gives no '+'; semi-octet 11 is '#'.
        DecodeRow{"deliver_hash_digit", "00" "04" "0481213B" "0000" "32105121430523" "03" "61F118", 18, u"12#3",
                  u"abc", 3, 0, u"23-01-15 12:34:50", 0, 0, 0, 0, 0, 0},
        // Alphanumeric sender (type of number 101): GSM 7-bit packed.
        DecodeRow{"deliver_alphanumeric", "00" "04" "0BD0C7F7FBCC2E03" "0000" "32105121430523" "03" "61F118", 22,
                  u"Google", u"abc", 3, 0, u"23-01-15 12:34:50", 0, 0, 0, 0, 0, 0},
        // A stored outgoing SUBMIT: raw validity octet AA, international '+' kept.
        DecodeRow{"stored_submit", "0011000B916407281553F80000AA0AE8329BFD4697D9EC37", 23, u"+46708251358",
                  u"hellohello", 10, 0, u"", 0, 0xAA, 0, 0, 0, 0},
        DecodeRow{"concatenated_deliver_7bit",
                  "00" "44" "0481213B" "0000" "32105121430523" "0A" "050003070302" "C2E231", 24, u"12#3", u"abc", 3,
                  0, u"23-01-15 12:34:50", 0, 0, 1, 7, 3, 2},
        DecodeRow{"concatenated_deliver_ucs2",
                  "00" "44" "0481213B" "0008" "32105121430523" "0A" "050003FF0202" "4F60597D", 25, u"12#3",
                  u"\u4F60\u597D", 4, 1, u"23-01-15 12:34:50", 0, 0, 1, 255, 2, 2},
        // Extension characters and the default table beyond basic Latin.
        DecodeRow{"deliver_gsm_extension", "00" "04" "0481213B" "0000" "32105121430523" "04" "80C0A60C", 19, u"12#3",
                  u"@\u00A3\u20AC", 3, 0, u"23-01-15 12:34:50", 0, 0, 0, 0, 0, 0},
        DecodeRow{"empty_body", "00" "04" "0481213B" "0000" "32105121430523" "00", 15, u"12#3", u"", 0, 0,
                  u"23-01-15 12:34:50", 0, 0, 0, 0, 0, 0},
        // User data headers as WAP pushes and other phones write them,
        // checked against an independent decoder. Port addressing (IEI 05)
        // before the concatenation element: reference A7, part 1 of 3.
        DecodeRow{"port_then_concatenation_8bit",
                  "00" "44" "0B911634092142F4" "0004" "62208061250540" "0E" "0B05040B8423F00003A70301" "C4F4", 33,
                  u"+61439012244", u"Äô", 2, 0, u"26-02-08 16:52:50", 0, 0, 1, 0xA7, 3, 1},
        // Port addressing alone: a header, but a single message.
        DecodeRow{"port_only_8bit", "00" "44" "0B911634092142F4" "0004" "62208061250540" "09" "06050415811581" "6869",
                  28, u"+61439012244", u"hi", 2, 0, u"26-02-08 16:52:50", 0, 0, 0, 0, 0, 0},
        DecodeRow{"port_only_7bit", "00" "44" "0B911634092142F4" "0000" "62208061250540" "0B" "06050415811581" "61F118",
                  29, u"+61439012244", u"abc", 3, 0, u"26-02-08 16:52:50", 0, 0, 0, 0, 0, 0},
        // 16-bit reference (IEI 08) keeps its high byte; the 7-octet
        // header ends on a septet boundary, no fill bits.
        DecodeRow{"reference_16bit_7bit", "00" "44" "0B911634092142F4" "0000" "62208061250540" "0D" "06080412340302"
                  "E8329BFD06", 31, u"+61439012244", u"hello", 5, 0, u"26-02-08 16:52:50", 0, 0, 1, 0x1234, 3, 2},
        // A 12-octet header: the text starts after two fill bits.
        DecodeRow{"port_then_concatenation_7bit_fill_bits",
                  "00" "44" "0B911634092142F4" "0000" "62208061250540" "17" "0B05040B8423F00003A70302"
                  "98D36C36489CA6CF01", 40, u"+61439012244", u"fill bits", 9, 0, u"26-02-08 16:52:50", 0, 0, 1, 0xA7, 3, 2},
        // 23.040 clause 9.2.3.24.1: sequence 0 is not a valid part; the
        // element is ignored and the message stands alone.
        DecodeRow{"concatenation_sequence_0_ignored", "00" "44" "0B911634092142F4" "0000" "62208061250540" "0A" "050003070300"
                  "C2E231", 28, u"+61439012244", u"abc", 3, 0, u"26-02-08 16:52:50", 0, 0, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Address fields of up to 20 octets (23.040 clause 9.1.2.5) are kept whole:
// 40 digits with '+', 21 digits, 39 digits with the F filler.
TEST(DecodePdu, LongSendersAreKeptWhole) {
    struct Row {
        std::string originator;
        std::u16string address;
    };
    const Row rows[] = {
        {"28916801568888214365870921436587092143658709", u"+8610658888123456789012345678901234567890"},
        {"158101565702214365870921F3", u"106575201234567890123"},
        {"279168015688882143658709214365870921436587F9", u"+861065888812345678901234567890123456789"},
    };
    for (const Row& row : rows) {
        const std::string hex = "0004" + row.originator + "0000" + "32105121430523" + "0361F118";
        SmsRecord r;
        ASSERT_TRUE(decodePdu(hex.data(), hex.size(), int(hex.size() / 2 - 1), r)) << row.originator;
        EXPECT_EQ(u16(r.address), row.address);
        EXPECT_EQ(u16(r.text), u"abc");
    }
}

TEST(DecodePdu, RefusesLengthsThatDoNotFit) {
    const std::string hex = "0011000581" "2143F5" "000000" "03" "61f118";
    SmsRecord r;
    EXPECT_FALSE(decodePdu(nullptr, 0, 1, r));
    EXPECT_FALSE(decodePdu(hex.data(), 0, 1, r));
    EXPECT_FALSE(decodePdu(hex.data(), hex.size(), static_cast<int>(hex.size()), r));   // L >= n
    EXPECT_FALSE(decodePdu(hex.data(), hex.size(), static_cast<int>(hex.size() / 2) + 1, r));  // n < 2L
    // Cut inside the address: the header cannot be read.
    EXPECT_FALSE(decodePdu(hex.data(), 10, 4, r));
}

TEST(DecodePdu, BrokenDigitsGiveAShorterBody) {
    // "hellohello" whose fifth body octet is not hex: the text stops there.
    const std::string hex = "0011000581" "2143F5" "000000" "0a" "e8329bfdZZ97d9ec37";
    SmsRecord r;
    ASSERT_TRUE(decodePdu(hex.data(), hex.size(), 20, r));
    EXPECT_EQ(u16(r.text), u"hell");
}

TEST(PduRoundTrip, DecodeThenEncodeGivesTheSameHex) {
    for (const char* hex : {"0011000B916407281553F80000AA0AE8329BFD4697D9EC37",
                            "0051000591"
                            "2143F5"
                            "0000A7"
                            "0A"
                            "050003070302"
                            "C2E231",
                            "0011000581"
                            "0180F6"
                            "0008A7"
                            "04"
                            "4F60597D",
                            // A 16-bit concatenation reference (23.040 9.2.3.24.8, built by
                            // hand): reference 0x1234 stays whole, not its low byte.
                            "0051000591"
                            "2143F5"
                            "0000A7"
                            "0A"
                            "06080412340302"
                            "C834"}) {
        const std::string in = hex;
        SmsRecord r;
        ASSERT_TRUE(decodePdu(in.data(), in.size(), static_cast<int>(in.size() / 2) - 1, r)) << hex;
        // The validity octet read back is raw; find the hours that give it.
        int hours = 0;
        while (hours < 20000 && validityOctet(hours) != r.validity) ++hours;
        r.validity = hours;
        if (r.ucs2) r.length /= 2;
        EncodedSubmit out;
        encodeSubmit(r, out);
        EXPECT_EQ(lower(out.hex), lower(in)) << hex;
    }
}

TEST(Gsm7, EveryAlphabetCharacterSurvivesPackAndUnpack) {
    // The whole default table but the escape, and the extension table.
    std::u16string text;
    for (char16_t c = 0x20; c < 0x7F; ++c)
        if (c != u'`') text += c;  // the one printable ASCII character GSM lacks
    text += u"@\u00A3\u00A5\u00E8\u00E9\u00F9\u00EC\u00F2\u00C7\n\u00D8\u00F8\r\u00C5\u00E5\u0394_\u03A6\u0393"
            u"\u039B\u03A9\u03A0\u03A8\u03A3\u0398\u039E\u00C6\u00E6\u00DF\u00C9\u00A4\u00A1\u00C4\u00D6\u00D1"
            u"\u00DC\u00A7\u00BF\u00E4\u00F6\u00F1\u00FC\u00E0\f^{}\\[~]|\u20AC";
    std::uint8_t septets[400], packed[400], unpacked[400];
    const std::size_t count = gsmEncode(text.data(), text.size(), septets, sizeof septets);
    ASSERT_EQ(static_cast<int>(count), gsmSeptetCount(text.data(), text.size()));
    for (int fill : {0, 1, 6}) {
        const std::size_t octets = packSeptets(septets, count, fill, packed, sizeof packed);
        ASSERT_EQ(unpackSeptets(packed, octets, fill, count, unpacked, sizeof unpacked), count);
        char16_t back[400];
        const std::size_t chars = gsmDecode(unpacked, count, back, 400);
        EXPECT_EQ(std::u16string(back, chars), text) << "fill " << fill;
    }
    EXPECT_EQ(gsmSeptetCount(u"\u4F60", 1), -1);
    EXPECT_EQ(gsmSeptetCount(u"\t", 1), -1);
}

TEST(Validity, HoursToOctet) {
    // No hours (0 or less) means a day, never octet 0 (five minutes).
    const std::pair<int, int> rows[] = {{-5, 167}, {0, 167}, {1, 11},    {6, 71},    {12, 143},  {24, 167},
                                        {72, 169}, {168, 173}, {720, 196}, {800, 196}, {100000, 255}};
    for (const auto& [hours, octet] : rows) EXPECT_EQ(validityOctet(hours), octet) << hours << " h";
    EXPECT_EQ(textModeValidityOctet(0), 167);
    EXPECT_EQ(textModeValidityOctet(72), 169);
    EXPECT_EQ(textModeValidityOctet(5), 168);
    // Five days and a week: the relative formula, not five weeks (197).
    EXPECT_EQ(textModeValidityOctet(120), 171);
    EXPECT_EQ(textModeValidityOctet(168), 173);
}

TEST(ReferenceTable, TakesTurnsAndSkipsReferencesSeen) {
    ReferenceTable t;
    EXPECT_EQ(t.nextFree(), 0);
    t.markSent(0);
    EXPECT_EQ(t.nextFree(), 1);
    t.markSeen(1);  // a received part
    EXPECT_EQ(t.nextFree(), 2);
    t.markSent(254);
    EXPECT_EQ(t.nextFree(), 255);
    t.markSent(255);
    EXPECT_EQ(t.nextFree(), 2);  // wraps, still skipping 0 and 1
    t.markSeen(300);             // a 16-bit reference: not ours to track
    t.setCursor(-1);
    EXPECT_EQ(t.cursor(), 0);
}

TEST(ReferenceTable, NeverSticksOnceEveryReferenceWasUsed) {
    ReferenceTable alone, busy;
    std::vector<int> sent;
    int previous = -1;
    for (int message = 0; message < 600; ++message) {
        sent.push_back(alone.nextFree());
        alone.markSent(sent.back());
        const int r = busy.nextFree();
        EXPECT_NE(r, previous) << message;
        busy.markSent(previous = r);
        busy.markSeen((r + 7) % 256);  // parts received meanwhile
    }
    // Any 256 long messages in a row use 256 different references.
    for (std::size_t from = 0; from + 256 <= sent.size(); from += 86)
        EXPECT_EQ(std::set<int>(sent.begin() + from, sent.begin() + from + 256).size(), 256u) << from;
}

TEST(StatusReport, FollowsTheLengthOctetsForAnyServiceCentre) {
    SmsRecord r;
    // Service centre of 9 octets (the card's usual form) and of 7.
    for (const std::string smsc : {"0891683108200505F0", "069168310820F5", "00"}) {
        const std::string hex = smsc + "06" "0D" "0D91683112345678F9" "32105121430523" "32105121530523" "00";
        ASSERT_TRUE(decodeStatusReport(hex.data(), hex.size(), r)) << smsc;
        EXPECT_EQ(u16(r.address), u"+8613214365879") << smsc;
        EXPECT_EQ(u16(r.timestamp), u"23-01-15(12:35:50)") << smsc;
        EXPECT_EQ(u16(r.text), u"00") << smsc;
    }
    // The status digits are kept as the card wrote them.
    const std::string lowerStatus = "00" "06" "0D" "0D91683112345678F9" "32105121430523" "32105121530523" "4a";
    ASSERT_TRUE(decodeStatusReport(lowerStatus.data(), lowerStatus.size(), r));
    EXPECT_EQ(u16(r.text), u"4a");
    const std::string cut = "0891683108200505F0060D0D9168";
    EXPECT_FALSE(decodeStatusReport(cut.data(), cut.size(), r));
}

// Status reports (message type 10) as phones and cards store them, read
// wherever a PDU is decoded; checked against an independent decoder.
TEST(StatusReport, ReadByItsMessageType) {
    struct Row {
        const char* name;
        const char* hex;
        int tpduLength;
        const char16_t *address, *timestamp, *status;
    } rows[] = {
        // As "+CMGR: 3,,29" gives it: parameter indicator 07 and an empty body behind the status.
        {"captured_international", "07916164260220F0" "06" "45" "0B911634092142F4" "62208061250540" "62208061252540" "00"
                                   "07000000", 29, u"+61439012244", u"26-02-08(16:52:52)", u"00"},
        {"national_failed", "07916164260220F0" "06" "09" "0981" "21436587F9" "62208061250540" "62208061252540" "46", 24,
         u"123456789", u"26-02-08(16:52:52)", u"46"},
        {"no_service_centre", "00" "06" "09" "0981" "21436587F9" "62208061250540" "62208061252540" "00", 24,
         u"123456789", u"26-02-08(16:52:52)", u"00"},
    };
    for (const Row& row : rows) {
        const std::string hex = row.hex;
        SmsRecord listed, unsolicited;
        ASSERT_TRUE(decodePdu(hex.data(), hex.size(), row.tpduLength, listed)) << row.name;
        ASSERT_TRUE(decodeStatusReport(hex.data(), hex.size(), unsolicited)) << row.name;
        for (const SmsRecord* r : {&listed, &unsolicited}) {
            EXPECT_EQ(u16(r->address), row.address) << row.name;
            EXPECT_EQ(u16(r->timestamp), row.timestamp) << row.name;
            EXPECT_EQ(u16(r->text), row.status) << row.name;
            EXPECT_EQ(r->statusReport, 1) << row.name;
            EXPECT_EQ(r->concatenated, 0) << row.name;
            EXPECT_TRUE(isDecodedStatusReport(*r)) << row.name;
        }
    }
}

TEST(StatusReport, OtherTypesAreNotReports) {
    // A DELIVER whose sender asked for a report (SRI 0x20) is a message.
    const std::string deliver = "00" "24" "0481213B" "0000" "32105121430523" "03" "61F118";
    SmsRecord r;
    ASSERT_TRUE(decodePdu(deliver.data(), deliver.size(), 18, r));
    EXPECT_EQ(r.statusReport, 1);
    EXPECT_FALSE(isDecodedStatusReport(r));
    EXPECT_FALSE(decodeStatusReport(deliver.data(), deliver.size(), r));
    EXPECT_EQ(u16(r.address), u"");  // nothing left half-read
    // Message type 11 is reserved: nothing to read.
    const std::string reserved = "00" "07" "0481213B" "0000" "32105121430523" "03" "61F118";
    EXPECT_FALSE(decodePdu(reserved.data(), reserved.size(), 18, r));
}

TEST(TpduLength, FromTheServiceCentreOctet) {
    const std::string withSmsc = "07917283010010F5040BC87238880900F10000993092516195800AE8329BFD4697D9EC37";
    EXPECT_EQ(tpduLengthFromSmsc(withSmsc.data(), withSmsc.size()), 28);
    const std::string bare = "0011000581" "2143F5" "000000" "03" "61f118";
    EXPECT_EQ(tpduLengthFromSmsc(bare.data(), bare.size()), 14);
    EXPECT_EQ(tpduLengthFromSmsc("zz", 2), -1);
}

} // namespace

namespace {

// The DELIVER of "hellohello" from the widely published worked example of
// the PDU format (service centre +27381000015, sender 27838890001), with
// its coding scheme and body exchanged for the cases below.
std::string deliverWith(const char* dcs, const char* userData) {
    return std::string("07917283010010F5040BC87238880900F100") + dcs + "99309251619580" + userData;
}

int tpduOf(const std::string& hex) { return static_cast<int>(hex.size() - 16) / 2; }

}  // namespace

// 23.038 clause 4: reserved coding groups read as the default alphabet,
// compressed bodies are not shown as text, and a body that is not what its
// scheme says gives no message, with the reason.
TEST(DecodePdu, CodingSchemesAndBodiesThatAreNotWhatTheySay) {
    struct Row {
        const char* dcs;
        const char* userData;
        bool decoded;
        std::u16string text;
        SmsUndecodedReason why;
    } rows[] = {
        {"00", "0AE8329BFD4697D9EC37", true, u"hellohello", kSmsUndecodedNone},
        {"80", "0AE8329BFD4697D9EC37", true, u"hellohello", kSmsUndecodedNone},
        {"94", "0AE8329BFD4697D9EC37", true, u"hellohello", kSmsUndecodedNone},
        {"A8", "0AE8329BFD4697D9EC37", true, u"hellohello", kSmsUndecodedNone},
        {"BC", "0AE8329BFD4697D9EC37", true, u"hellohello", kSmsUndecodedNone},
        {"20", "0AE8329BFD4697D9EC37", false, u"", kSmsUndecodedCompressed},
        {"34", "0AE8329BFD4697D9EC37FF", false, u"", kSmsUndecodedCompressed},
        {"68", "0AE8329BFD4697D9EC37FF", false, u"", kSmsUndecodedCompressed},
        {"7C", "0AE8329BFD4697D9EC37FF", false, u"", kSmsUndecodedCompressed},
        {"08", "044F60597D", true, u"你好", kSmsUndecodedNone},
        {"08", "03004100", false, u"", kSmsUndecodedBadBody},  // half a character
        {"08", "04D8000041", false, u"", kSmsUndecodedBadBody},  // half a pair
        {"08", "04DC000041", false, u"", kSmsUndecodedBadBody},
        {"08", "04D83DDE00", true, u"😀", kSmsUndecodedNone},
    };
    for (const Row& row : rows) {
        const std::string hex = deliverWith(row.dcs, row.userData);
        SmsRecord r{};
        SmsUndecodedReason why = kSmsUndecodedLengths;
        EXPECT_EQ(decodePdu(hex.data(), hex.size(), tpduOf(hex), r, latin1Decoder, &why), row.decoded) << row.dcs;
        EXPECT_EQ(why, row.why) << row.dcs << " " << row.userData;
        EXPECT_EQ(std::u16string(r.text), row.text) << row.dcs;
    }
    // A reserved message type, lengths that do not fit, a PDU cut before its body.
    std::string reserved = deliverWith("00", "0AE8329BFD4697D9EC37");
    reserved[16] = '0', reserved[17] = '7';
    const std::string cut = deliverWith("00", "").substr(0, 30);
    SmsRecord r{};
    SmsUndecodedReason why{};
    EXPECT_FALSE(decodePdu(reserved.data(), reserved.size(), tpduOf(reserved), r, latin1Decoder, &why));
    EXPECT_EQ(why, kSmsUndecodedReservedType);
    EXPECT_FALSE(decodePdu(reserved.data(), reserved.size(), 200, r, latin1Decoder, &why));
    EXPECT_EQ(why, kSmsUndecodedLengths);
    EXPECT_FALSE(decodePdu(cut.data(), cut.size(), tpduOf(cut), r, latin1Decoder, &why));
    EXPECT_EQ(why, kSmsUndecodedCutShort);
}
