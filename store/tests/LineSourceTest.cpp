// Text files read a chunk at a time: every line comes out whole and in
// order whatever chunk it straddles, with the line numbers the readers'
// errors name, and a file that grew past its bound is not read on.
#include <cerrno>
#include <fstream>

#include <gtest/gtest.h>

#include "store/ICalendar.h"
#include "store/VCalendar.h"
#include "store/InputFile.h"
#include "store/LineSource.h"
#include "store/VCard.h"
#include "store/tests/StoreTestSupport.h"

namespace korven::store {
namespace {

using namespace test;

std::filesystem::path writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::vector<std::string> linesOf(LineSource& source) {
    std::vector<std::string> out;
    std::string_view line;
    while (source.next(line)) out.emplace_back(line);
    return out;
}

TEST(FileLines, GivesTheSameLinesAsTheTextWhereverTheChunksEnd) {
    ScratchFolder dir;
    const std::string longLine(200000, 'x');  // spans several chunks
    const std::string cases[] = {
        "",
        "one line without an end",
        "a\r\nb\r\n",
        "a\n\nb",
        longLine + "\r\nshort\r\n" + longLine,
        std::string(65535, 'y') + "\r\n" + "after the chunk's end\n",  // CR and LF in two chunks
        std::string(65536, 'z') + "\nnext",
    };
    for (const std::string& bytes : cases) {
        InputFile in;
        ASSERT_TRUE(in.open(writeBytes(dir / "t.txt", bytes), 1 << 20));
        FileLines file(in, 1 << 20);
        TextLines text(bytes);
        EXPECT_EQ(linesOf(file), linesOf(text)) << bytes.substr(0, 40);
        EXPECT_EQ(file.error(), 0);
    }
}

TEST(FileLines, AFileThatGrewPastItsBoundEndsWithEfbig) {
    ScratchFolder dir;
    const std::filesystem::path path = writeBytes(dir / "t.txt", "a\n");
    InputFile in;
    ASSERT_TRUE(in.open(path, 100000));
    writeBytes(path, std::string(200000, 'a') + "\n");  // grew since it was opened
    FileLines lines(in, 100000);
    EXPECT_TRUE(linesOf(lines).empty());
    EXPECT_EQ(lines.error(), EFBIG);
}

// A calendar whose bad event lies chunks into the file: the line named is
// the line in the file, as the reader of the whole text names it.
TEST(FileLines, ReadersNameTheSameLinesAsFromMemory) {
    ScratchFolder dir;
    std::string ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    for (int i = 0; i < 3000; ++i)
        ics += "BEGIN:VEVENT\r\nDTSTART:20240517T093000Z\r\nDTEND:20240517T104500Z\r\nSUMMARY:event " +
               std::to_string(i) + "\r\nEND:VEVENT\r\n";
    ics += "BEGIN:VEVENT\r\nDTSTART:20240230T093000Z\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nSUMMARY:open\r\n";
    InputFile in;
    ASSERT_TRUE(in.open(writeBytes(dir / "big.ics", ics), 1 << 20));
    FileLines lines(in, 1 << 20);
    std::size_t memos = 0;
    std::vector<IcsRefusal> refused;
    readICalendar(lines, {[&](const MemoEntry&) { ++memos; }, [&](IcsRefusal&& r) { refused.push_back(r); }});
    const IcsFile whole = readICalendar(ics);
    EXPECT_EQ(memos, 3000u);
    EXPECT_EQ(whole.memos.size(), 3000u);
    ASSERT_EQ(refused.size(), 2u);
    ASSERT_EQ(whole.refused.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(refused[i].problem, whole.refused[i].problem);
        EXPECT_EQ(refused[i].line, whole.refused[i].line);
        EXPECT_EQ(refused[i].item, whole.refused[i].item);
    }
    EXPECT_EQ(refused[0].line, 2 + 3000 * 5 + 1);
    EXPECT_EQ(refused[1].problem, IcsProblem::Unclosed);
}

// The two ways the backup reader takes a file in one pass give its bytes.
TEST(InputFile, MappedAndReadWholeGiveTheFilesBytes) {
    ScratchFolder dir;
    for (const std::string& bytes : {std::string(), std::string("x"), std::string(300000, '\x7f') + "end"}) {
        const std::filesystem::path path = writeBytes(dir / "f.msf", bytes);
        InputFile mapped, read;
        ASSERT_TRUE(mapped.open(path, 1 << 20));
        ASSERT_TRUE(read.open(path, 1 << 20));
        const std::optional<MappedBytes> m = mapped.map();
        const std::optional<std::vector<std::uint8_t>> r = read.readWhole();
        ASSERT_TRUE(m && r);
        EXPECT_EQ(std::string(m->bytes().begin(), m->bytes().end()), bytes);
        EXPECT_EQ(std::string(r->begin(), r->end()), bytes);
    }
}

// The same for a vCalendar file of many events, folded quoted-printable
// text among them, a bad one far past the first chunk.
TEST(FileLines, VCalendarEventsAndLinesAsFromMemory) {
    ScratchFolder dir;
    std::string vcs = "BEGIN:VCALENDAR\r\nVERSION:1.0\r\n";
    for (int i = 0; i < 1500; ++i)
        vcs +=
            "BEGIN:VEVENT\r\nDTSTART:20240517T013000Z\r\nDTEND:20240517T024500Z\r\n"
            "DESCRIPTION;ENCODING=QUOTED-PRINTABLE:=E4=BC=9A=E8=AE=AE " +
            std::to_string(i) + "=\r\n=41\r\nEND:VEVENT\r\n";
    vcs += "BEGIN:VEVENT\r\nDTSTART:20240230T093000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    InputFile in;
    ASSERT_TRUE(in.open(writeBytes(dir / "big.vcs", vcs), 1 << 20));
    FileLines lines(in, 1 << 20);
    const VcsFile streamed = readVCalendar(lines);
    const VcsFile whole = readVCalendar(vcs);
    ASSERT_EQ(streamed.events.size(), 1500u);
    ASSERT_EQ(whole.events.size(), 1500u);
    EXPECT_EQ(streamed.events[1499].text, whole.events[1499].text);
    ASSERT_EQ(streamed.refused.size(), 1u);
    ASSERT_EQ(whole.refused.size(), 1u);
    EXPECT_EQ(streamed.refused[0].line, whole.refused[0].line);
    EXPECT_EQ(streamed.refused[0].line, 2 + 1500 * 6 + 2);  // the bad DTSTART
}

// The cards one at a time, in file order, and as many as the count says.
TEST(VCardReader, GivesEachCardInOrderAndTheCountAgrees) {
    const std::string vcf =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:One\r\nTEL:1\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nTEL;TYPE=CELL:2\r\n"  // no END: refused when the next begins
        "BEGIN:VCARD\r\nVERSION:3.0\r\nEND:VCARD\r\n"  // no name, no number
        "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Two\r\nTEL;CELL:3\r\n";  // the file ends inside it
    TextLines lines(vcf);
    VCardReader reader(lines);
    std::vector<std::string> got;
    while (std::optional<VCardItem> item = reader.next())
        got.push_back(item->contact ? std::string(item->contact->name.begin(), item->contact->name.end())
                                    : "refused " + std::to_string(item->refusal.card) + " " +
                                          std::to_string(int(item->refusal.problem)));
    EXPECT_EQ(got, (std::vector<std::string>{"One", "refused 2 0", "refused 3 2", "refused 4 0"}));
    TextLines again(vcf);
    EXPECT_EQ(countVCards(again), got.size());
}

}  // namespace
}  // namespace korven::store
