/*
 * Checks how calendar events are written to and read from vCalendar text, from single time values
 * up to whole memos. Most tests fill a VCalendarEvent, turn it into bytes with toBytes or write,
 * and parse these into a second event; others feed the reader hand-made files. Times are held in
 * local time and written in UTC, so tests that compare them first fix the zone with a TimeZone.
 * Parsing returns a failure text, and an empty one means success.
 */
#include <optional>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "store/MemoExchange.h"
#include "store/QuotedPrintable.h"
#include "store/VCalendar.h"
#include "store/tests/StoreTestSupport.h"

namespace korven::store {
namespace {

using namespace test;

// Splits at CRLF and drops the line ends. Text that ends in CRLF gives no extra empty line at the
// end, while an empty line in the middle is kept; a last line without CRLF is returned too.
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

// A POSIX rule counts hours west of UTC, so CST-8 is eight hours ahead: midnight on 1 January 2027
// is 16:00 on 31 December 2026. The rows carry the date across a day, a leap day and a year in
// both directions. The EST5EDT rule adds five hours in December (22:00 becomes 03:00 the next day)
// but four in July (12:00 becomes 16:00).
TEST(VCalendar, TimesAreUtcOfTheComputersZoneWithTheDateCarried) {
    struct Row {
        const char* zone;
        CalendarTime local;
        const char* written;
    } rows[] = {
        {"CST-8", {2027, 1, 1, 0, 0}, "20261231T160000Z"},
        {"CST-8", {2024, 5, 17, 2, 30}, "20240516T183000Z"},
        {"CST-8", {2024, 5, 17, 15, 59}, "20240517T075900Z"},
        {"CST-8", {2024, 3, 1, 7, 0}, "20240229T230000Z"},
        {"UTC0", {2024, 5, 17, 23, 59}, "20240517T235900Z"},
        {"EST5EDT,M3.2.0,M11.1.0", {2024, 12, 31, 22, 0}, "20250101T030000Z"},
        {"EST5EDT,M3.2.0,M11.1.0", {2024, 7, 1, 12, 0}, "20240701T160000Z"},
        {"<+0530>-5:30", {2024, 1, 1, 3, 10}, "20231231T214000Z"},
    };
    ScratchFolder dir;
    for (const Row& row : rows) {
        // Must outlive the writing and the reading below, since both convert with the zone in
        // force at that moment.
        TimeZone zone(row.zone);
        VCalendarEvent event;
        event.start = row.local;
        event.end = row.local;
        event.text = u"会议";
        ASSERT_TRUE(event.write(dir / "t.vcs").ok);
        auto written = lines(event.toBytes());
        // The text is short enough not to be folded, so the event is exactly eight lines and
        // DTSTART is the one at index 3.
        ASSERT_EQ(written.size(), 8u);
        EXPECT_EQ(written[3], std::string("DTSTART:") + row.written) << row.zone;
        VCalendarEvent back;
        ASSERT_TRUE(back.read(dir / "t.vcs").ok);
        EXPECT_EQ(back.start, event.start) << row.written;
        EXPECT_EQ(back.end, event.end) << row.written;
    }
}

// Seconds may be left out, a value without Z is taken as local time, and a bare date means
// midnight. Hour 24, minute 60, 29 February in a common year and a wrong number of digits are
// refused. "+2024517" has eight characters, but a sign is no digit.
TEST(VCalendar, TimeValuesAsOtherProgramsWriteThem) {
    TimeZone zone("CST-8");
    struct Row {
        const char* value;
        bool ok;
        CalendarTime local;
    } rows[] = {
        {"20240517T183000Z", true, {2024, 5, 18, 2, 30}},
        {"20240517T1830Z", true, {2024, 5, 18, 2, 30}},
        {"20241231T230000", true, {2024, 12, 31, 23, 0}},  // local time already
        {"20240517", true, {2024, 5, 17, 0, 0}},
        {"20240229T120000Z", true, {2024, 2, 29, 20, 0}},
        {"99999999T999999Z", false, {}},
        {"20230229T120000Z", false, {}},
        {"20240517T240000Z", false, {}},
        {"20240517T236000", false, {}},
        {"00000000T000000Z", false, {}},
        {"2024051T183000Z", false, {}},
        {"20240517T18300Z", false, {}},
        {"+2024517T183000Z", false, {}},
        {"", false, {}},
    };
    for (const Row& row : rows) {
        // Values that no accepted row yields, so that a refused value can be seen to leave the
        // caller's time untouched.
        const CalendarTime before{1, 2, 3, 4, 5};
        CalendarTime t = before;
        EXPECT_EQ(parseVcsTime(row.value, t), row.ok) << row.value;
        EXPECT_EQ(t, row.ok ? row.local : before) << row.value;
    }
    // An impossible date fails the whole file; what came before it stays.
    VCalendarEvent event;
    EXPECT_EQ(event.parse("BEGIN:VCALENDAR\r\nDTSTART:20240101T000000Z\r\nDTEND:99999999T999999Z\r\nEND:VCALENDAR\r\n"),
              kTextOpenFailed);
    // 00:00 UTC is 08:00 in this zone. After a failure the event may thus be partly filled, and
    // the caller has to go by the returned text.
    EXPECT_EQ(event.start, (CalendarTime{2024, 1, 1, 8, 0}));
}

// An event is a time: one without a start is refused (it would become a
// memo dated 0000-00-00); one without an end ends where it starts.
TEST(VCalendar, StartIsNeededAndTheEndDefaultsToIt) {
    TimeZone zone("CST-8");
    VCalendarEvent event;
    EXPECT_EQ(event.parse("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTEND:20240101T000000Z\r\n"
                          "DESCRIPTION;ENCODING=QUOTED-PRINTABLE:x\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"),
              kTextOpenFailed);
    // The event has no text either, which is no reason to refuse it. 01:30 UTC is 09:30 here.
    VCalendarEvent startOnly;
    ASSERT_EQ(startOnly.parse(
                  "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:20240305T013000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"),
              u"");
    EXPECT_EQ(startOnly.start, (CalendarTime{2024, 3, 5, 9, 30}));
    EXPECT_EQ(startOnly.end, startOnly.start);
}

// Pins the whole output, including the order of the lines. 03:04 and 05:06 on 2 January are 19:04
// and 21:06 UTC on the 1st. The space is coded as =20 and the equals sign as =3D, and no charset
// is named because the code page can carry this text.
TEST(VCalendar, WrittenLines) {
    TimeZone zone("CST-8");
    VCalendarEvent event;
    event.start = {2024, 1, 2, 3, 4};
    event.end = {2024, 1, 2, 5, 6};
    event.text = u"a b=c";
    EXPECT_EQ(event.toBytes(),
              "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nDTSTART:20240101T190400Z\r\n"
              "DTEND:20240101T210600Z\r\nDESCRIPTION;ENCODING=QUOTED-PRINTABLE:a=20b=3Dc\r\n"
              "END:VEVENT\r\nEND:VCALENDAR\r\n");
}

// One character outside the code page moves the whole text to UTF-8, and the line then names the
// charset so that a reader can tell the two apart.
TEST(VCalendar, TextTheCodePageCannotCarryIsWrittenAsUtf8) {
    struct Row {
        std::u16string text;
        bool utf8;
    } rows[] = {
        {u"会议 Bob", false},
        {u"Straße", true},
        {u"Встреча", false},  // Cyrillic is in code page 936
        {u"café ☕", true},
        {u"😀 emoji", true},
    };
    for (const Row& row : rows) {
        VCalendarEvent event;
        event.start = event.end = {2024, 5, 17, 8, 0};
        event.text = row.text;
        const std::string bytes = event.toBytes();
        EXPECT_EQ(bytes.find("DESCRIPTION;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:") != std::string::npos, row.utf8);
        EXPECT_EQ(bytes.find('?'), std::string::npos);
        VCalendarEvent back;
        ASSERT_TRUE(back.parse(bytes).empty());
        EXPECT_EQ(back.text, row.text);
    }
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
        // The limit fits a break made once 75 characters are reached: a line of 74 can still take
        // a three-character code such as =E4, and the closing = makes it 78.
        EXPECT_LE(l.size(), 78u) << l;
        // Only a soft line break ends a line in a bare =, because an equals sign in the text is
        // written as =3D.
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
    // The prefix DESCRIPTION;ENCODING=QUOTED-PRINTABLE: has 38 characters, so 37 letters bring the
    // line to exactly 75 and the text ends on the fold. The lengths around it cover the cases just
    // before and after.
    for (std::size_t n = 30; n <= 45; ++n) texts.push_back(std::u16string(n, u'a'));
    // Each of these characters takes two bytes in the code page, six characters when coded, so a
    // fold can fall between the two bytes. They must be joined again before the text is converted.
    for (std::size_t n = 5; n <= 14; ++n) texts.push_back(std::u16string(n, u'会'));
    std::size_t endingOnFold = 0;
    for (const auto& text : texts) {
        VCalendarEvent event;
        event.start = event.end = {2024, 5, 17, 8, 0};
        event.text = text;
        const std::string bytes = event.toBytes();
        // The first CRLF belongs to the soft break and the second ends the property, which leaves
        // an empty line before END:VEVENT.
        endingOnFold += bytes.find("=\r\n\r\nEND:VEVENT") != std::string::npos;
        VCalendarEvent back;
        ASSERT_TRUE(back.parse(bytes).empty());
        EXPECT_EQ(back.text, text) << text.size() << " characters";
    }
    EXPECT_GE(endingOnFold, 1u);  // the table holds the case it is about
}

// The prefix is part of the first line and of the result: 70 characters and five letters make 75,
// then comes the break. Decoding removes soft breaks and takes hex digits in either case (=4a is
// J). What is no valid code, such as =G1 or a lone = at the end, stays as it is.
TEST(QuotedPrintable, FoldsAt75CountingThePrefix) {
    std::string coded = encodeQuotedPrintable(std::string(70, 'P'), "abcdefg");
    EXPECT_EQ(coded, std::string(70, 'P') + "abcde=\r\nfg");
    EXPECT_EQ(encodeQuotedPrintable("", std::string(1, '\xff') + "\t"), "=FF=09");
    EXPECT_EQ(decodeQuotedPrintable("a=\r\nb=3D=4a=G1="), "ab=J=G1=");
}

// The same file with a start after its first line: the rows below are
// about texts, and an event is read only with a start.
std::string withStart(const std::string& file) {
    // Searching for LF alone also finds the end of a line that closes with CRLF. Text without a
    // line end is returned unchanged.
    const std::size_t lineEnd = file.find('\n');
    return lineEnd == std::string::npos
               ? file
               : file.substr(0, lineEnd + 1) + "DTSTART:20240101T000000Z\r\n" + file.substr(lineEnd + 1);
}

// One input file for the reader, without its start line, and what parsing should give. For a
// refused file the expected text is empty.
struct ReadRow {
    const char* label;
    std::string file;
    bool ok;
    std::u16string text;
};

// Covers which properties give the text and how it is decoded. The charset may stand before or
// after the encoding, and without one the bytes are read in the code page, where BB E1 D2 E9 is
// 会议. A summary takes precedence over a description, and of two descriptions the later one counts.
// Lines that start no property continue the description until the next property; after LOCATION
// they are dropped.
TEST(VCalendar, ReaderTable) {
    const std::vector<ReadRow> rows = {
        {"not a calendar", "BEGIN:VCARD\r\nEND:VCALENDAR\r\n", false, u""},
        {"utf-8 after the encoding",
         "BEGIN:VCALENDAR\r\nDESCRIPTION;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:=E4=BC=9A=E8=AE=AE\r\nEND:"
         "VCALENDAR\r\n",
         true, u"会议"},
        {"charset before the encoding",
         "BEGIN:VCALENDAR\r\nDESCRIPTION;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E4=BC=9A\r\nEND:VCALENDAR\r\n", true,
         u"会"},
        {"plain summary", "BEGIN:VCALENDAR\r\nSUMMARY:Lunch at 1\r\nEND:VCALENDAR\r\n", true, u"Lunch at 1"},
        {"2.1 bare encoding", "BEGIN:VCALENDAR\r\nDESCRIPTION;QUOTED-PRINTABLE:a=3Db\r\nEND:VCALENDAR\r\n", true,
         u"a=b"},
        {"code page text", "BEGIN:VCALENDAR\r\nDESCRIPTION;ENCODING=QUOTED-PRINTABLE:=BB=E1=D2=E9\r\nEND:VCALENDAR\r\n",
         true, u"会议"},
        {"summary only", "BEGIN:VCALENDAR\r\nSUMMARY;ENCODING=QUOTED-PRINTABLE:Lunch=20at=201\r\nEND:VCALENDAR\r\n",
         true, u"Lunch at 1"},
        {"the summary is the title, the description its note",
         "BEGIN:VCALENDAR\r\nSUMMARY;ENCODING=QUOTED-PRINTABLE:S\r\nDESCRIPTION;ENCODING=QUOTED-PRINTABLE:D\r\n"
         "END:VCALENDAR\r\n",
         true, u"S"},
        {"last event wins",
         "BEGIN:VCALENDAR\r\nDESCRIPTION;ENCODING=QUOTED-PRINTABLE:one\r\nDESCRIPTION;ENCODING=QUOTED-PRINTABLE:two\r\n"
         "END:VCALENDAR\r\n",
         true, u"two"},
        {"a property closes the description",
         "BEGIN:VCALENDAR\r\nDESCRIPTION;ENCODING=QUOTED-PRINTABLE:a\r\nb\r\nLOCATION:x\r\ny\r\nEND:VCALENDAR\r\n",
         true, u"a\r\nb"},
        {"a soft break before an empty line ends the value",
         "BEGIN:VCALENDAR\r\nDESCRIPTION;ENCODING=QUOTED-PRINTABLE:ab=\r\n\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n", true,
         u"ab"},
        {"no end", "BEGIN:VCALENDAR\r\nDESCRIPTION;ENCODING=QUOTED-PRINTABLE:x\r\n", false, u""},
        // Bytes that are no text in the charset the file names (here a
        // Latin-1 "é" in UTF-8, and a lone GBK lead byte) are refused, not
        // turned into replacement characters.
        {"stray bytes in utf-8",
         "BEGIN:VCALENDAR\r\nDESCRIPTION;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:caf=E9\r\nEND:VCALENDAR\r\n", false,
         u""},
        {"stray bytes in the code page",
         "BEGIN:VCALENDAR\r\nDESCRIPTION;ENCODING=QUOTED-PRINTABLE:a=81\r\nEND:VCALENDAR\r\n", false, u""},
        {"stray bytes in a summary",
         "BEGIN:VCALENDAR\r\nSUMMARY;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:=FF\r\nEND:VCALENDAR\r\n", false, u""},
    };
    for (const ReadRow& row : rows) {
        VCalendarEvent event;
        // Since each file gets a valid start, a refused row fails for the reason in its label and
        // not for a missing time.
        std::u16string failure = event.parse(withStart(row.file));
        EXPECT_EQ(failure.empty(), row.ok) << row.label;
        EXPECT_EQ(failure, row.ok ? u"" : kTextOpenFailed) << row.label;
        // Checked for refused rows too: the file without an end holds a readable description, yet
        // its text must not reach the event.
        EXPECT_EQ(event.text, row.text) << row.label;
    }
}

// Lines as other programs write them: literal spaces in a quoted-printable
// value, folded lines, several lines of text.
TEST(VCalendar, ReaderKeepsTheTextOfOtherWriters) {
    const std::vector<ReadRow> rows = {
        {"literal spaces", "BEGIN:VCALENDAR\r\nDESCRIPTION;ENCODING=QUOTED-PRINTABLE:Call  Bob at home\r\nEND:VCALENDAR\r\n",
         true, u"Call  Bob at home"},
        {"line ends without CR", "BEGIN:VCALENDAR\nDESCRIPTION;ENCODING=QUOTED-PRINTABLE:a b\nEND:VCALENDAR\n", true, u"a b"},
        {"soft break before text that looks like a property",
         "BEGIN:VCALENDAR\r\nDESCRIPTION;ENCODING=QUOTED-PRINTABLE:Meet=\r\nDTEND:1 and=\r\nEND:VEVENT\r\n"
         "END:VCALENDAR\r\n",
         true, u"MeetDTEND:1 andEND:VEVENT"},
        {"folded line", "BEGIN:VCALENDAR\r\nDESCRIPTION;ENCODING=QUOTED-PRINTABLE:Call\r\n Bob\r\nEND:VCALENDAR\r\n", true,
         u"Call Bob"},
        {"lines of their own", "BEGIN:VCALENDAR\r\nDESCRIPTION;ENCODING=QUOTED-PRINTABLE:one two\r\nthree four\r\nEND:VCALENDAR\r\n",
         true, u"one two\r\nthree four"},
    };
    for (const ReadRow& row : rows) {
        VCalendarEvent event;
        EXPECT_EQ(event.parse(withStart(row.file)).empty(), row.ok) << row.label;
        EXPECT_EQ(event.text, row.text) << row.label;
    }
}

// Every memo exported here imports back to the same memo, whatever its
// title: in particular when a fold puts a property name at a line start.
TEST(VCalendar, ExportedMemosReadBackTheSame) {
    TimeZone zone("EST5EDT,M3.2.0,M11.1.0");
    // Besides characters from inside and outside the code page, these are texts that look like the
    // file's own syntax: line ends, soft breaks, codes and property names. Written without coding,
    // they would change how the file is read.
    const std::vector<std::u16string> pieces = {
        u"a",  u"Z",     u"会",  u"议",     u"ß",         u"é",          u"Ж",          u"😀", u" ",
        u"  ", u"\t",    u"=",  u":",      u";",         u"\r\n",       u"DTEND:1",    u"DUE:2", u"DTSTART:",
        u"=\r\n", u"=20", u"END:VEVENT", u"END:VCALENDAR", u"SUMMARY;ENCODING=QUOTED-PRINTABLE:", u"BEGIN:VCALENDAR",
    };
    std::vector<std::u16string> titles;
    // With the 38-character description prefix, a pad of 37 letters fills the first line to 75, so
    // the tail opens the next line and looks like a property there.
    for (std::u16string tail : {u"DTEND:1", u"END:VEVENT", u"END:VCALENDAR", u"DUE:2"})
        for (std::size_t pad = 30; pad <= 37; ++pad) titles.push_back(std::u16string(pad, u'a') + tail);
    // The fixed seed, and taking remainders instead of using a library distribution, give the same
    // titles with every standard library, so a failing title comes back on the next run.
    std::mt19937 rng(7);
    for (int n = 0; n < 2000; ++n) {
        std::u16string title;
        const std::size_t count = 1 + rng() % 12;
        for (std::size_t k = 0; k < count; ++k) title += pieces[rng() % pieces.size()];
        title.resize(std::min<std::size_t>(title.size(), 50));
        // The emoji takes two units, and the cut at 50 can separate them. A high half alone is no
        // valid character and could not be read back.
        if (!title.empty() && title.back() >= 0xD800 && title.back() <= 0xDBFF) title.pop_back();  // no half pair
        titles.push_back(title);
    }
    std::size_t foldedProperty = 0;
    for (const std::u16string& title : titles) {
        MemoEntry memo = makeMemo(title);
        // None of the dates used is a day on which this zone changes its clocks, so each random
        // hour exists exactly once. The year matters: in 2027 the change comes on 14 March, but in
        // 2024 it is on 10 March, where 02:30 does not exist.
        memo.startYear = 2027, memo.startMonth = 1, memo.startDay = 1;
        memo.endYear = 2027, memo.endMonth = 3, memo.endDay = 10;
        memo.alarmHour = std::uint8_t(rng() % 24), memo.alarmMinute = std::uint8_t(rng() % 60);
        memo.startHour = std::uint8_t(rng() % 24), memo.startMinute = std::uint8_t(rng() % 60);
        memo.endHour = std::uint8_t(rng() % 24), memo.endMinute = std::uint8_t(rng() % 60);
        const std::string bytes = eventFromMemo(memo).toBytes();
        // Counts the files in which a piece of the title really lands at the start of a line,
        // right after a soft break.
        foldedProperty += bytes.find("=\r\nDTEND:1") != std::string::npos;
        VCalendarEvent event;
        ASSERT_TRUE(event.parse(bytes).empty()) << bytes;
        // The second memo is built only from what was parsed, so the alarm, the cycle and the
        // weekdays must have travelled in the bytes as well, although the plain event in
        // WrittenLines has no lines for them.
        const MemoEntry back = memoFromEvent(event);
        EXPECT_EQ(textOf(back.title), title) << bytes;
        EXPECT_EQ((CalendarTime{back.startYear, back.startMonth, back.startDay, back.startHour, back.startMinute}),
                  (CalendarTime{2027, 1, 1, memo.startHour, memo.startMinute}));
        EXPECT_EQ((CalendarTime{back.endYear, back.endMonth, back.endDay, back.endHour, back.endMinute}),
                  (CalendarTime{2027, 3, 10, memo.endHour, memo.endMinute}));
        EXPECT_EQ((CalendarTime{back.alarmYear, back.alarmMonth, back.alarmDay, back.alarmHour, back.alarmMinute}),
                  (CalendarTime{memo.alarmYear, memo.alarmMonth, memo.alarmDay, memo.alarmHour, memo.alarmMinute}));
        EXPECT_EQ(back.cycle, memo.cycle);
        EXPECT_EQ(back.weekdays, memo.weekdays);
    }
    EXPECT_GE(foldedProperty, 1u);  // the titles hold the case this is about
}

// The path is judged before any file is opened: first that there is one, then its extension, in
// any case. A folder that does not exist is not created but reported as a failure to open.
TEST(VCalendar, PathChecksAndExportNames) {
    ScratchFolder dir;
    VCalendarEvent event;
    EXPECT_EQ(event.write("").message, kTextNoFileName);
    EXPECT_EQ(event.write(dir / "a.txt").message, kTextNotVcs);
    EXPECT_EQ(event.read(dir / "missing.VCS").message, kTextOpenFailed);  // any case of the extension
    // Needed for the reading below, which refuses a file without a usable start.
    event.start = event.end = {2024, 5, 17, 8, 0};
    EXPECT_TRUE(event.write(dir / "b.VCS").ok);
    EXPECT_TRUE(event.read(dir / "b.VCS").ok);
    EXPECT_EQ(event.read(dir / "missing.vcs").message, kTextOpenFailed);
    EXPECT_EQ(event.write(dir / "no" / "a.vcs").message, kTextOpenFailed);
    // Month, day, hour and minute are padded to two digits and the number to three. A dash stands
    // between hour and minute, as a colon is not allowed in file names everywhere.
    EXPECT_EQ(vcsExportFileName("/tmp/out", {2024, 5, 7, 9, 3}, 12), "/tmp/out/2024-05-07T09-03_012.vcs");
}

// The failures speak the window's language when it hands its texts in.
TEST(VCalendar, FailureTextsComeFromTheLanguageGiven) {
    ScratchFolder dir;
    // Maps a text id to the window's wording. An empty result means the id is unknown, and the
    // caller then uses its built-in text.
    const StringLookup english = [](unsigned id) -> std::u16string {
        switch (id) {
        case kIdNoFileName: return u"no name";
        case kIdNotVcs: return u"not .vcs";
        case kIdOpenFailed: return u"cannot open";
        case kIdImportFailed: return u"These failed:\r\n%s";
        }
        return {};
    };
    VCalendarEvent event;
    EXPECT_EQ(event.write("", english).message, u"no name");
    EXPECT_EQ(event.write(dir / "a.txt", english).message, u"not .vcs");
    EXPECT_EQ(event.read(dir / "missing.vcs", english).message, u"cannot open");
    EXPECT_EQ(event.parse("BEGIN:VCARD\r\n", english), u"cannot open");
    // The list of paths replaces %s, each path followed by a bare LF; the CRLF after the heading
    // comes from the text itself.
    EXPECT_EQ(importFailureText({u"/a.vcs", u"/b.ics"}, english), u"These failed:\r\n/a.vcs\n/b.ics\n");
    // Without a language, and for ids it does not know: the built-in texts.
    EXPECT_EQ(event.read(dir / "missing.vcs", [](unsigned) { return std::u16string(); }).message, kTextOpenFailed);
    EXPECT_EQ(importFailureText({u"/a.vcs"}), u"下面的文件导入失败：\r\n/a.vcs\n");
}

} // namespace
} // namespace korven::store
