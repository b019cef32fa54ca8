#include <sstream>

#include <gtest/gtest.h>

#include "store/QuotedPrintable.h"
#include "store/VCalendar.h"
#include "store/tests/StoreTestSupport.h"

namespace korven::store {
namespace {

using namespace test;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

TEST(VCalendar, TimesShiftTheHourAndKeepTheDate) {
    struct Row {
        std::uint8_t hour, minute;
        const char* written;
    } rows[] = {
        {0, 0, "20240517T160000Z"},
        {2, 30, "20240517T183000Z"},
        {15, 59, "20240517T075900Z"},
        {23, 59, "20240517T155900Z"},
    };
    ScratchFolder dir;
    for (const Row& row : rows) {
        VCalendarEvent event;
        event.start = {2024, 5, 17, row.hour, row.minute};
        event.end = {2024, 5, 18, row.hour, row.minute};
        event.text = u"会议";
        ASSERT_TRUE(event.write(dir / "t.vcs").ok);
        auto written = lines(event.toBytes());
        ASSERT_EQ(written.size(), 8u);
        EXPECT_EQ(written[3], std::string("DTSTART:") + row.written);
        VCalendarEvent back;
        ASSERT_TRUE(back.read(dir / "t.vcs").ok);
        EXPECT_EQ(back.start, event.start) << row.written;
        EXPECT_EQ(back.end, event.end) << row.written;
        EXPECT_EQ(back.text, u"会议");
    }
}

TEST(VCalendar, WrittenLines) {
    VCalendarEvent event;
    event.start = {2024, 1, 2, 3, 4};
    event.end = {2024, 1, 2, 5, 6};
    event.text = u"a b=c";
    EXPECT_EQ(event.toBytes(),
              "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nDTSTART:20240102T190400Z\r\n"
              "DTEND:20240102T210600Z\r\nDESCRIPTION;ENCODING=QUOTED-PRINTABLE:a=20b=3Dc\r\n"
              "END:VEVENT\r\nEND:VCALENDAR\r\n");
}

TEST(VCalendar, LongDescriptionIsFoldedAndReadBack) {
    ScratchFolder dir;
    VCalendarEvent event;
    event.start = event.end = {2024, 5, 17, 8, 0};
    // Over three folded lines, with colons that land on continuation lines.
    event.text = u"项目评审: 第一阶段 10:30 开始, 地点: 三楼会议室; 请带上 laptop=必需 and notes: A/B/C 谢谢!";
    const std::string bytes = event.toBytes();
    const auto all = lines(bytes);
    std::size_t descriptionLines = 0;
    for (const auto& l : all) {
        EXPECT_LE(l.size(), 78u) << l;
        if (!l.empty() && l.back() == '=') ++descriptionLines;
    }
    EXPECT_GE(descriptionLines, 3u);
    ASSERT_TRUE(event.write(dir / "long.vcs").ok);
    VCalendarEvent back;
    ASSERT_TRUE(back.read(dir / "long.vcs").ok);
    EXPECT_EQ(back.text, event.text);
}

// Texts whose last byte fills the line end the description with a soft
// line break; the next property must not be read into the text.
TEST(VCalendar, TextsEndingOnAFoldReadBack) {
    std::vector<std::u16string> texts;
    for (std::size_t n = 30; n <= 45; ++n) texts.push_back(std::u16string(n, u'a'));
    for (std::size_t n = 5; n <= 14; ++n) texts.push_back(std::u16string(n, u'会'));
    std::size_t endingOnFold = 0;
    for (const auto& text : texts) {
        VCalendarEvent event;
        event.text = text;
        const std::string bytes = event.toBytes();
        endingOnFold += bytes.find("=\r\n\r\nEND:VEVENT") != std::string::npos;
        VCalendarEvent back;
        ASSERT_TRUE(back.parse(bytes).empty());
        EXPECT_EQ(back.text, text) << text.size() << " characters";
    }
    EXPECT_GE(endingOnFold, 1u);  // the table holds the case it is about
}

TEST(QuotedPrintable, FoldsAt75CountingThePrefix) {
    std::string coded = encodeQuotedPrintable(std::string(70, 'P'), "abcdefg");
    EXPECT_EQ(coded, std::string(70, 'P') + "abcde=\r\nfg");
    EXPECT_EQ(encodeQuotedPrintable("", std::string(1, '\xff') + "\t"), "=FF=09");
    EXPECT_EQ(decodeQuotedPrintable("a=\r\nb=3D=4a=G1="), "ab=J=G1=");
}

struct ReadRow {
    const char* label;
    std::string file;
    bool ok;
    std::u16string text;
};

TEST(VCalendar, ReaderTable) {
    const std::vector<ReadRow> rows = {
        {"not a calendar", "BEGIN:VCARD\r\nEND:VCALENDAR\r\n", false, u""},
        {"utf-8 after the encoding",
         "BEGIN:VCALENDAR\r\nDESCRIPTION;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:=E4=BC=9A=E8=AE=AE\r\nEND:VCALENDAR\r\n",
         true, u"会议"},
        {"charset before the encoding is no description",
         "BEGIN:VCALENDAR\r\nDESCRIPTION;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E4=BC=9A\r\nEND:VCALENDAR\r\n", true,
         u""},
        {"code page text", "BEGIN:VCALENDAR\r\nDESCRIPTION;ENCODING=QUOTED-PRINTABLE:=BB=E1=D2=E9\r\nEND:VCALENDAR\r\n",
         true, u"会议"},
        {"summary only", "BEGIN:VCALENDAR\r\nSUMMARY;ENCODING=QUOTED-PRINTABLE:Lunch=20at=201\r\nEND:VCALENDAR\r\n", true,
         u"Lunch at 1"},
        {"description wins over summary",
         "BEGIN:VCALENDAR\r\nSUMMARY;ENCODING=QUOTED-PRINTABLE:S\r\nDESCRIPTION;ENCODING=QUOTED-PRINTABLE:D\r\n"
         "END:VCALENDAR\r\n",
         true, u"D"},
        {"last event wins",
         "BEGIN:VCALENDAR\r\nDESCRIPTION;ENCODING=QUOTED-PRINTABLE:one\r\nDESCRIPTION;ENCODING=QUOTED-PRINTABLE:two\r\n"
         "END:VCALENDAR\r\n",
         true, u"two"},
        {"a property closes the description",
         "BEGIN:VCALENDAR\r\nDESCRIPTION;ENCODING=QUOTED-PRINTABLE:a\r\nb\r\nLOCATION:x\r\ny\r\nEND:VCALENDAR\r\n", true,
         u"a\r\nb"},
        {"a soft break before an empty line ends the value",
         "BEGIN:VCALENDAR\r\nDESCRIPTION;ENCODING=QUOTED-PRINTABLE:ab=\r\n\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n", true,
         u"ab"},
        {"no end", "BEGIN:VCALENDAR\r\nDESCRIPTION;ENCODING=QUOTED-PRINTABLE:x\r\n", false, u""},
    };
    for (const ReadRow& row : rows) {
        VCalendarEvent event;
        std::u16string failure = event.parse(row.file);
        EXPECT_EQ(failure.empty(), row.ok) << row.label;
        EXPECT_EQ(failure, row.ok ? u"" : kTextOpenFailed) << row.label;
        EXPECT_EQ(event.text, row.text) << row.label;
    }
}

TEST(VCalendar, TimeValues) {
    VCalendarEvent event;
    ASSERT_TRUE(event.parse("BEGIN:VCALENDAR DTSTART;TZID=x:20240517T183000Z DUE:20241231T230000 END:VCALENDAR").empty());
    EXPECT_EQ(event.start, (CalendarTime{2024, 5, 17, 2, 30}));
    EXPECT_EQ(event.end, (CalendarTime{2024, 12, 31, 7, 0}));  // date unchanged
    CalendarTime partial{1, 1, 1, 1, 1};
    EXPECT_EQ(parseVcsTime("2025", partial), 1);
    EXPECT_EQ(partial, (CalendarTime{2025, 1, 1, 1, 1}));
    // A read that fails part way keeps the times read before it.
    VCalendarEvent cut;
    EXPECT_FALSE(cut.parse("BEGIN:VCALENDAR DTSTART:20240101T000000Z").empty());
    EXPECT_EQ(cut.start, (CalendarTime{2024, 1, 1, 8, 0}));
}

TEST(VCalendar, PathChecksAndExportNames) {
    ScratchFolder dir;
    VCalendarEvent event;
    EXPECT_EQ(event.write("").message, kTextNoFileName);
    EXPECT_EQ(event.write(dir / "a.txt").message, kTextNotVcs);
    EXPECT_EQ(event.read(dir / "a.VCS").message, kTextNotVcs);
    EXPECT_EQ(event.read(dir / "missing.vcs").message, kTextOpenFailed);
    EXPECT_EQ(event.write(dir / "no" / "a.vcs").message, kTextOpenFailed);
    EXPECT_EQ(vcsExportFileName("/tmp/out", {2024, 5, 7, 9, 3}, 12), "/tmp/out/2024-05-07T09-03_012.vcs");
}

} // namespace
} // namespace korven::store
