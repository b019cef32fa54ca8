// korvenctl phonebook export / import against the simulated card: vCards
// out of every storage with their groups, vCards in as phones write them,
// and what a SIM cannot hold listed rather than cut.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cardhost/testkit/SimulatedCard.h"
#include "cardhost/testkit/ProgramRun.h"
#include "platform/tests/TempDir.h"

namespace korven::cli {
namespace {

using cardsim::testkit::CardOptions;
using cardsim::testkit::korvenctlPath;
using cardsim::testkit::runProgram;
using cardsim::testkit::SimulatedCard;

// Moves contacts between vCard files, a simulated card and a .msf file with korvenctl, then checks
// the files, the reports and the card's own state. cardState sets up two entries with groups in
// me, and a sim1 with 4 places, one of them taken, and names of up to 10 characters. The fixture
// starts a fresh card from it for each test. Imports into the card are also judged through storage
// and byName, which look at the simulated card directly and do not rely on korvenctl's report.
nlohmann::json cardState() {
    return {{"card", {{"mmiText", "ver2,01"}}},  // SIM1 only
            {"groups", {{"entries", {{{"id", 2}, {"name", "Family"}}, {{"id", 3}, {"name", "同事"}}}}}},
            {"phonebook",
             {{"me",
               {{"entries",
                 {{{"name", "Anna, Jr."},
                   {"mobile", "13800138000"},
                   {"office", "01065529988"},
                   {"email", "anna@example.com"},
                   {"group", 2}},
                  {{"name", "张三"}, {"mobile", "13912345678"}, {"group", 3}}}}}},
              {"sim1",
               {{"capacity", 4},
                {"nameLength", 10},
                {"numberLength", 20},
                {"entries", {{{"name", "Bob"}, {"number", "+4912345"}}}}}}}}};
}

class PhonebookVcard : public ::testing::Test {
protected:
    void SetUp() override {
        CardOptions options;
        options.state = cardState();
        card = std::make_unique<SimulatedCard>(options);
        ASSERT_TRUE(card->started()) << card->error();
    }

    // With LANG=C the messages come in English, which the tests compare word for word.
    cardsim::testkit::ProgramRun korvenctl(const std::vector<std::string>& args) {
        return runProgram(korvenctlPath(), args, {{"XDG_RUNTIME_DIR=" + card->runtimeFolder().string(), "LANG=C"}});
    }

    // Returns a copy of the entries as they are at this moment, so it has to be taken after the
    // command under test.
    nlohmann::json storage(const char* name) { return card->state()["phonebook"][name]["entries"]; }

    // The result points into entries, so the caller must keep that array in a variable; a
    // temporary from storage() would leave the pointer dangling. Gives the first match, or
    // nullptr.
    static const nlohmann::json* byName(const nlohmann::json& entries, const std::string& name) {
        for (const auto& e : entries)
            if (e["name"] == name) return &e;
        return nullptr;
    }

    std::unique_ptr<SimulatedCard> card;
    korven::test::TempDir dir;
};

TEST_F(PhonebookVcard, ExportWritesEveryStorageWithItsGroups) {
    const std::string file = (dir.path() / "all.vcf").string();
    const auto run = korvenctl({"--json", "phonebook", "export", file});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    // Two contacts come from me and one from sim1.
    EXPECT_EQ(nlohmann::json::parse(run.out)["contacts"], 3) << run.out;
    const std::string vcf = korven::test::readAll(file);
    // Group ids 2 and 3 come out as their names in CATEGORIES. The text for Bob runs on to
    // END:VCARD to show that nothing follows the number of a SIM entry.
    for (const char* line :
         {"BEGIN:VCARD\r\nVERSION:3.0\r\n", "FN:Anna\\, Jr.\r\n", "TEL;TYPE=CELL:13800138000\r\n",
          "TEL;TYPE=WORK,VOICE:01065529988\r\n", "EMAIL;TYPE=INTERNET:anna@example.com\r\n", "CATEGORIES:Family\r\n",
          "FN:张三\r\n", "CATEGORIES:同事\r\n", "FN:Bob\r\nTEL;TYPE=CELL:+4912345\r\nEND:VCARD"})
        EXPECT_NE(vcf.find(line), std::string::npos) << line << "\n" << vcf;

    const std::string simOnly = (dir.path() / "sim.vcf").string();
    ASSERT_EQ(korvenctl({"phonebook", "export", simOnly, "--storage", "sm1"}).exitCode, 0);
    const std::string sim = korven::test::readAll(simOnly);
    EXPECT_NE(sim.find("FN:Bob"), std::string::npos) << sim;
    EXPECT_EQ(sim.find("Anna"), std::string::npos) << sim;
}

// A phone's 2.1 export into a SIM of 10-character names and 4 slots: one
// contact stored with what the SIM cannot hold listed, one whose name does
// not fit, one for the last slot and one for which no slot is left.
TEST_F(PhonebookVcard, ImportIntoASimListsWhatItCannotHold) {
    // N has the family name first, so Ma;Carol becomes Carol Ma. The quoted-printable bytes are 李四
    // in UTF-8.
    const auto file =
        dir.write("phone.vcf",
                  "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Ma;Carol\r\nTEL;CELL;PREF:0171-111\r\nTEL;WORK:0171 222\r\n"
                  "EMAIL;INTERNET:carol@example.com\r\nEND:VCARD\r\n"
                  "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Christopher Long\r\nTEL;CELL:333\r\nEND:VCARD\r\n"
                  "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E6=9D=8E=E5=9B=9B\r\n"
                  "TEL;HOME:444\r\nEND:VCARD\r\n"
                  "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Dave\r\nTEL:555\r\nEND:VCARD\r\n"
                  "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Eve\r\nTEL:666\r\nEND:VCARD\r\n");
    const auto run = korvenctl({"--json", "phonebook", "import", file.string(), "--storage", "sm1"});
    // Three contacts went in, but with others refused the exit code is 1.
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    const auto report = nlohmann::json::parse(run.out);
    // Bob has one of the 4 places, so three are free: Carol Ma, 李四 and Dave take them.
    EXPECT_EQ(report["imported"], 3) << run.out;
    std::vector<std::string> left;
    for (const auto& l : report["leftOut"])
        left.push_back(l["name"].get<std::string>() + " " + l["what"].get<std::string>());
    // A SIM entry has room for one number here. Carol's preferred cell number is kept; the work
    // number and the email are reported.
    EXPECT_EQ(left, (std::vector<std::string>{"Carol Ma extraNumber", "Carol Ma email"})) << run.out;
    ASSERT_EQ(report["notImported"].size(), 2u) << run.out;
    // The name has 16 characters against a limit of 10. The refused contact uses up no place, so
    // Dave still gets one.
    EXPECT_EQ(report["notImported"][0]["message"],
              "'Christopher Long' not imported: the name is longer than 10 characters");
    EXPECT_EQ(report["notImported"][1]["message"], "'Eve' not imported: SIM1 is full");

    const nlohmann::json sim = storage("sim1");
    ASSERT_NE(byName(sim, "Carol Ma"), nullptr) << sim;
    // The hyphen of 0171-111 is dropped.
    EXPECT_EQ((*byName(sim, "Carol Ma"))["number"], "0171111");
    ASSERT_NE(byName(sim, "李四"), nullptr) << sim;
    EXPECT_EQ((*byName(sim, "李四"))["number"], "444");
    EXPECT_NE(byName(sim, "Dave"), nullptr) << sim;
    EXPECT_EQ(byName(sim, "Christopher Long"), nullptr) << sim;
    EXPECT_EQ(sim.size(), 4u) << sim;

    // Told on a terminal too, one line each, with the summary on stdout.
    const auto again = korvenctl({"phonebook", "import", file.string(), "--storage", "sm1"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("korvenctl phonebook: 'Carol Ma' not imported: SIM1 is full\n"), std::string::npos)
        << again.err;
    EXPECT_NE(again.out.find("0 of 5 contacts imported into SIM1"), std::string::npos) << again.out;
}

// A mail client's 3.0 card into the card memory: the category names the
// card's group whatever its case; one no group has is listed.
TEST_F(PhonebookVcard, ImportIntoCardMemoryFindsGroupsByName) {
    // The file starts with a UTF-8 byte order mark and ends its lines with a bare LF; the import
    // has to take both.
    const auto file = dir.write("mail.vcf",
                                "\xEF\xBB\xBF"
                                "BEGIN:VCARD\nVERSION:3.0\nN:Smith;Zoe;;;\nFN:Zoe Smith\n"
                                "TEL;TYPE=WORK,VOICE:+1 (555) 765-4321\nTEL;TYPE=HOME:555 0100\nTEL;TYPE=FAX:555 0199\n"
                                "EMAIL;TYPE=INTERNET,pref:zoe@example.com\nCATEGORIES:family,Club\nEND:VCARD\n");
    const auto run = korvenctl({"--json", "phonebook", "import", file.string(), "--storage", "me"});
    // The contact itself is stored, but the category left out is enough for exit code 1.
    ASSERT_EQ(run.exitCode, 1) << run.out << run.err;
    const auto report = nlohmann::json::parse(run.out);
    ASSERT_EQ(report["leftOut"].size(), 1u) << run.out;
    EXPECT_EQ(report["leftOut"][0]["message"], "'Zoe Smith': category Club left out, no group has that name");
    const nlohmann::json memory = storage("me");
    const nlohmann::json* zoe = byName(memory, "Zoe Smith");
    ASSERT_NE(zoe, nullptr) << memory;
    // Spaces, brackets and hyphens go and the leading plus stays: +1 (555) 765-4321 becomes
    // +15557654321.
    EXPECT_EQ((*zoe)["office"], "+15557654321");
    EXPECT_EQ((*zoe)["home"], "5550100");
    EXPECT_EQ((*zoe)["fax"], "5550199");
    EXPECT_EQ((*zoe)["email"], "zoe@example.com");
    // The file's family matches the card's Family, whose id is 2.
    EXPECT_EQ((*zoe)["group"], 2);
}

// Into a .msf file as computer entries, and out of it again, without a card.
TEST_F(PhonebookVcard, ComputerEntriesGoThroughAStoreFile) {
    // This number is a tel: URI and its type a quoted list; the export below must give a plain
    // number with TYPE=CELL.
    const auto vcf = dir.write("in.vcf",
                               "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Élodie\r\n"
                               "TEL;VALUE=uri;TYPE=\"cell,voice\":tel:+33-6-12-34-56-78\r\nEND:VCARD\r\n");
    const std::string msf = (dir.path() / "pc.msf").string();
    const auto in = korvenctl({"--json", "phonebook", "import", vcf.string(), "--storage", "pc", "--to", msf});
    ASSERT_EQ(in.exitCode, 0) << in.out << in.err;
    // A second import adds to what the file holds.
    ASSERT_EQ(korvenctl({"phonebook", "import", vcf.string(), "--storage", "pc", "--to", msf}).exitCode, 0);
    const std::string out = (dir.path() / "out.vcf").string();
    const auto run = korvenctl({"--json", "phonebook", "export", out, "--from", msf});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    // The same contact imported twice stays two entries; nothing is merged.
    EXPECT_EQ(nlohmann::json::parse(run.out)["contacts"], 2);
    const std::string written = korven::test::readAll(out);
    EXPECT_NE(written.find("FN:Élodie\r\nTEL;TYPE=CELL:+33612345678\r\n"), std::string::npos) << written;

    // Computer entries are kept in a file, so pc without --to is a usage error.
    const auto usage = korvenctl({"phonebook", "import", vcf.string(), "--storage", "pc"});
    EXPECT_EQ(usage.exitCode, 2) << usage.err;
    // The input exists but is no vCard file, which is a failed run with exit code 1 and not a
    // usage error.
    const auto notVcard = korvenctl({"phonebook", "import", msf, "--storage", "pc", "--to", msf});
    EXPECT_EQ(notVcard.exitCode, 1);
    EXPECT_NE(notVcard.err.find("holds no vCard"), std::string::npos) << notVcard.err;
}

}  // namespace
}  // namespace korven::cli
