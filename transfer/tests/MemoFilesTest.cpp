// Export and import of memos with real files.
#include <fstream>

#include <gtest/gtest.h>

#include "contracts/StorageLocation.h"
#include "resources/StringTable.h"
#include "store/FixedText.h"
#include "store/InfoStore.h"
#include "store/tests/CardDoubles.h"
#include "store/tests/StoreTestSupport.h"
#include "transfer/MemoFiles.h"

namespace korven::transfer {
namespace {

using store::textOf;
using store::test::FakeCard;
using store::test::RecordingUi;
using store::test::ScratchFolder;

// Members are built in declaration order, so store, card and ui have to stay above context, which
// is made from them.
struct Files : ::testing::Test {
    store::CInfoStore store;
    FakeCard card;
    RecordingUi ui;
    // The built-in texts, as the window gives them.
    TransferContext context{
        store, card, ui, {}, [](unsigned id) { return std::u16string(resources::builtinString(id)); }};
    ScratchFolder dir;

    // Binary mode keeps the line ends exactly as given, CRLF or bare LF. The unnamed stream closes
    // at the end of the statement, so the bytes are in the file before an import opens it.
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
};

// Alarm, start and end get different times (08:minute and 09:15 on 5 January, 10:45 on the 6th),
// so a mix-up between them shows in the checks. Fields not set here stay zero.
MemoEntry memo(std::u16string_view title, std::uint8_t minute) {
    MemoEntry m{};
    m.location = kStorageComputer;
    m.cycle = 2;
    m.alarmYear = m.startYear = m.endYear = 2027;
    m.alarmMonth = m.startMonth = m.endMonth = 1;
    m.alarmDay = m.startDay = 5;
    m.endDay = 6;
    m.alarmHour = 8;
    m.alarmMinute = minute;
    m.startHour = 9, m.startMinute = 15;
    m.endHour = 10, m.endMinute = 45;
    store::setText(m.title, title);
    return m;
}

TEST_F(Files, ExportNumbersTheFilesSoTwoMemosOfOneMinuteKeepApartAndReadBack) {
    // Equal alarm minutes give both files the same name up to the counter. One title is Chinese
    // and one plain ASCII, because wideText is expected to be 1 for the first and 0 for the
    // second.
    const MemoEntry a = memo(u"会议", 30), b = memo(u"Lunch", 30);
    const TransferResult r = exportMemos(context, {&a, &b}, dir.path());
    EXPECT_EQ(r.written, 2);
    EXPECT_TRUE(ui.boxes.empty());
    const std::vector<std::pair<int, int>> progress = {{0, 2}, {1, 1}, {1, 2}, {2, 2}};
    EXPECT_EQ(ui.progressSteps, progress);
    EXPECT_EQ(ui.busy, (std::vector<bool>{true, false}));
    const auto first = dir / "2027-01-05T08-30_001.vcs", second = dir / "2027-01-05T08-30_002.vcs";
    ASSERT_TRUE(std::filesystem::exists(first));
    ASSERT_TRUE(std::filesystem::exists(second));

    // The export got its memos by pointer and the store was never filled, so the two memos counted
    // below come from the files alone.
    const TransferResult back = importMemos(context, {first, second});
    EXPECT_EQ(back.written, 2);
    ASSERT_EQ(store.memoCount(), 2);
    const MemoEntry& m = *store.memo(0);
    EXPECT_EQ(textOf(m.title), u"会议");
    EXPECT_EQ(m.wideText, 1u);
    EXPECT_EQ(m.location, kStorageComputer);
    // The daily reminder, its alarm and the memo's own times come back.
    EXPECT_EQ(m.cycle, 2);
    EXPECT_EQ((std::array<int, 5>{m.alarmYear, m.alarmMonth, m.alarmDay, m.alarmHour, m.alarmMinute}),
              (std::array<int, 5>{2027, 1, 5, 8, 30}));
    EXPECT_EQ((std::array<int, 3>{m.startDay, m.startHour, m.startMinute}), (std::array<int, 3>{5, 9, 15}));
    EXPECT_EQ((std::array<int, 3>{m.endDay, m.endHour, m.endMinute}), (std::array<int, 3>{6, 10, 45}));
    EXPECT_EQ(store.memo(1)->wideText, 0u);
}

TEST_F(Files, ExportNamesTheFilesItCouldNotWrite) {
    const MemoEntry a = memo(u"a", 1);
    // The folder is never created, so the file cannot be opened and the memo counts as refused.
    const TransferResult r = exportMemos(context, {&a}, dir / "missing-folder");
    EXPECT_EQ(r.written, 0);
    EXPECT_EQ(r.refused, 1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find(u"2027-01-05T08-01_001.vcs"), std::u16string::npos);
    // Searching backwards from position 0 can match only there, so this checks that the text
    // starts with the heading.
    EXPECT_EQ(ui.boxes[0].text.rfind(u"下面的文件导出失败：\r\n", 0), 0u);
}

TEST_F(Files, ImportOfThreeFilesWithADamagedSecondAddsTwoAndNamesTheSecond) {
    // As a phone writes them: local times without "Z", a UTF-8 summary, no description.
    write("a.vcs",
          "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nDTSTART:20270105T083000\r\nDTEND:20270105T093000\r\n"
          "SUMMARY;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:=E4=BC=9A=E8=AE=AE\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    // Month 13, day 45 and hour 25 stand on the fourth line, the one the message has to name.
    write("b.vcs", "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nDTSTART:20271345T250000\r\n");
    // Bare LF line ends here, against the CRLF of a.vcs. Without a SUMMARY the title comes from
    // the description, whose 60 characters are cut to 51.
    write("c.vcs",
          "BEGIN:VCALENDAR\nVERSION:1.0\nBEGIN:VEVENT\nDTSTART:20270201T070000\nDTEND:20270201T080000\n"
          "DESCRIPTION;ENCODING=QUOTED-PRINTABLE:" +
              std::string(60, 'x') + "\nEND:VEVENT\nEND:VCALENDAR\n");
    ui.category = 0x2FFFF;
    const TransferResult r = importMemos(context, {dir / "a.vcs", dir / "b.vcs", dir / "c.vcs"});
    EXPECT_EQ(r.written, 2);
    EXPECT_EQ(r.refused, 1);
    ASSERT_EQ(store.memoCount(), 2);
    EXPECT_EQ(textOf(store.memo(0)->title), u"会议");
    EXPECT_EQ(store.memo(0)->startHour, 8);
    EXPECT_EQ(store.memo(0)->endHour, 9);
    EXPECT_EQ(textOf(store.memo(1)->title), std::u16string(51, u'x'));  // what the title field holds
    ASSERT_EQ(ui.boxes.size(), 1u);
    // The damaged file is named with its line and reason.
    EXPECT_EQ(ui.boxes[0].text,
              u"下面的文件导入失败：\r\n" + (dir / "b.vcs").u16string() + u": 第 4 行：时间不是日历上的日期\n");
    // The damaged file takes its step {1, 2} like the others, so the count reaches 3 although two
    // memos are added.
    const std::vector<std::pair<int, int>> progress = {{0, 500}, {1, 1}, {1, 2}, {1, 3}, {2, 100}};
    EXPECT_EQ(ui.progressSteps, progress);
    EXPECT_EQ(ui.hints.back(), std::make_pair(store::kHintSelectCategory, 0x2FFFFu));
    EXPECT_EQ(ui.modified, 1);
}

}  // namespace
}  // namespace korven::transfer
