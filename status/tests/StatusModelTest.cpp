/*
 * Feeds received card texts to a StatusModel attached to a recording frame, then checks the texts,
 * window calls and state it is left with. Most cases are table rows run by one parameterised test,
 * each on a fresh ModelFixture; the inputs of a row share that model, so their order matters. The
 * plain tests at the end cover other hints and null data, redisplay counts, clearing, and the
 * reset after device loss.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "status/StatusModel.h"
#include "status/tests/RecordingStatusFrame.h"

namespace korven::status::test {
namespace {

// One received text: through an update hint, or straight to the model as
// the dispatcher does for ^SYSINFO, ^MODE, +SIND and serial numbers.
struct Input {
    unsigned hint;  // 0: onStatusNotification
    std::string text;
};
Input csq(std::string t) { return {HintSignalQuality, std::move(t)}; }
Input cops(std::string t) { return {HintOperator, std::move(t)}; }
Input creg(std::string t) { return {HintRegistration, std::move(t)}; }
Input note(std::string t) { return {0, std::move(t)}; }

struct Row {
    // Also serves as the test's name, so it must be unique within its table and hold letters,
    // digits or underscores only.
    const char* name;
    std::vector<Input> inputs;
    std::map<std::string, std::string> texts;  // field name -> UTF-8; unnamed fields stay empty
    std::vector<std::string> frameCalls;       // every call, in order
    // Empty skips the check. The row noComma leaves both this and lastSimState open, while
    // otherScale150 checks gsmMode 0 alone.
    std::optional<int> gsmMode;
    std::optional<int> lastSimState;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Row's namespace;
// failures then show the row's name instead of a dump of its bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

struct ModelFixture {
    RecordingStatusFrame frame;
    // Declared after frame because it is built with a reference to it: members initialise in
    // declaration order and are destroyed in reverse.
    StatusModel model{frame};

    void feed(const Input& input) {
        if (input.hint == 0) {
            model.onStatusNotification(input.text);
        } else {
            // The cast is needed because braces reject narrowing from size_t. The pointer borrows
            // input.text, which outlives the call.
            HintText hint{static_cast<std::int32_t>(input.text.size()), input.text.c_str()};
            model.onUpdate(input.hint, &hint);
        }
    }
    std::string text(const std::string& name) const {
        for (const auto& field : kStatusFields) {
            if (name == field.name) return platform::toUtf8(model.texts().*field.text);
        }
        ADD_FAILURE() << "no field " << name;
        return {};
    }
};

class ReceivedTexts : public ::testing::TestWithParam<Row> {};

TEST_P(ReceivedTexts, GiveTextsFlagsAndFrameCalls) {
    const Row& row = GetParam();
    ModelFixture f;
    for (const auto& input : row.inputs) f.feed(input);
    // Walks the model's fields, not the row's map, so a field the row leaves out is checked too
    // and must be empty.
    for (const auto& field : kStatusFields) {
        const auto expected = row.texts.find(field.name);
        EXPECT_EQ(f.text(field.name), expected == row.texts.end() ? "" : expected->second) << field.name;
    }
    // Compares the whole sequence: a missing, extra or reordered call fails the row.
    EXPECT_EQ(f.frame.calls, row.frameCalls);
    if (row.gsmMode) {
        EXPECT_EQ(f.model.gsmMode(), *row.gsmMode);
    }
    if (row.lastSimState) {
        EXPECT_EQ(f.model.lastSimState(), *row.lastSimState);
    }
}

// Domain 3, not roaming, mode 3, valid SIM. Mode 3 sets the GSM flag, so a +CSQ after it is read
// on the GSM scale.
const std::string kSysinfoGsm = "\r\n^SYSINFO:2,3,0,3,1\r\n";

// The icon depends on the scale in force: 99 after a GSM ^SYSINFO lies above the last range (28 to
// 33) and gives 160, while 150 with the flag still 0 falls in 136 to 153 and gives 163. The text
// is what stands between colon and comma, hence the leading blank. Without a comma the number is
// dropped too, so 25 counts as 0, icon 160. "xx" is kept as text but reads as 0.
INSTANTIATE_TEST_SUITE_P(
    Signal, ReceivedTexts,
    ::testing::Values(
        Row{"gsm99", {note(kSysinfoGsm), csq("+CSQ: 99,99")},
            {{"signal", " 99"}, {"serviceDomain", "PS+CS服务"}, {"roaming", "非漫游状态"}, {"systemMode", "GSM/GPRS模式"},
             {"simState", "USIM卡状态有效"}},
            {"pane3=(GSM)", "sync=1", "pane1= ", "signal=160"}, 1, 1},
        Row{"otherScale150", {csq("+CSQ: 150,99")}, {{"signal", " 150"}}, {"signal=163"}, 0, {}},
        Row{"noComma", {csq("+CSQ: 25")}, {}, {"signal=160"}, {}, {}},
        Row{"framedWithOk", {csq("\r\n+CSQ: 172,99\r\n\r\nOK\r\n")}, {{"signal", " 172"}}, {"signal=165"}, {}, {}},
        Row{"afterAnotherLine", {csq("\r\n+CREG: 1,2\r\n+CSQ: 120,99\r\n")}, {{"signal", " 120"}}, {"signal=162"}, {}, {}},
        Row{"notANumber", {csq("+CSQ: xx,99")}, {{"signal", " xx"}}, {"signal=160"}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A value counts when its comma follows, though SIM state and sub-mode may end the line. In
// 2,3,0,15 the mode has no comma, so neither mode nor SIM state is applied and the frame gets no
// call. In 2,1,0,5,1,0 the lock state ends the line, so no sub-mode is read. In 2,3,0,3,1,0,2
// sub-mode 2 gives GPRS, and mode 3 puts the signal 20 on the GSM scale, icon 163 instead of 160.
// "^MODE:x" reads as mode 0.
INSTANTIATE_TEST_SUITE_P(
    SystemInfo, ReceivedTexts,
    ::testing::Values(
        Row{"tdscdmaValid", {note("^SYSINFO:2,3,0,15,1")},
            {{"serviceDomain", "PS+CS服务"}, {"roaming", "非漫游状态"}, {"systemMode", "TD-SCDMA模式"},
             {"simState", "USIM卡状态有效"}},
            {"pane3=(TD-SCDMA)", "sync=1", "pane1= "}, 0, 1},
        Row{"fourFieldsOnly", {note("^SYSINFO:2,3,0,15")}, {{"serviceDomain", "PS+CS服务"}, {"roaming", "非漫游状态"}}, {}, 0, -1},
        Row{"subModeAndGsmScale", {note("^SYSINFO:2,3,0,3,1,0,2"), csq("+CSQ: 20,99")},
            {{"serviceDomain", "PS+CS服务"}, {"roaming", "非漫游状态"}, {"systemMode", "GSM/GPRS模式"},
             {"simState", "USIM卡状态有效"}, {"cellInfo", "GPRS模式"}, {"signal", " 20"}},
            {"pane3=(GSM)", "sync=1", "pane1= ", "signal=163"}, 1, 1},
        Row{"lockWithoutCommaSkipsSubMode", {note("^SYSINFO:2,1,0,5,1,0")},
            {{"serviceDomain", "仅CS服务"}, {"roaming", "非漫游状态"}, {"systemMode", "WCDMA模式"}, {"simState", "USIM卡状态有效"}},
            {"pane3=(WCDMA)", "sync=1", "pane1= "}, 0, 1},
        Row{"roamingStaysInPane2", {note("^SYSINFO:2,3,1,15,1"), note("^SYSINFO:2,3,0,15,1")},
            {{"serviceDomain", "PS+CS服务"}, {"roaming", "非漫游状态"}, {"systemMode", "TD-SCDMA模式"},
             {"simState", "USIM卡状态有效"}},
            {"pane2=漫游", "pane3=(TD-SCDMA)", "sync=1", "pane1= ", "pane3=(TD-SCDMA)", "sync=1", "pane1= "}, 0, 1},
        Row{"codesOutsideTablesEmpty", {note("^SYSINFO:2,3,0,15,1,0,7"), note("^SYSINFO:9,9,9,9,9,9,9")},
            {},
            {"pane3=(TD-SCDMA)", "sync=1", "pane1= ", "pane3= "}, 0, 9},
        Row{"framedInAChunk", {note("\r\n^SYSINFO:2,2,0,15,255\r\n\r\nOK\r\n")},
            {{"serviceDomain", "仅PS服务"}, {"roaming", "非漫游状态"}, {"systemMode", "TD-SCDMA模式"},
             {"simState", "USIM卡不存在或者PIN码没有校验或解锁"}},
            {"pane3=(TD-SCDMA)", "sync=0"}, 0, 255},
        Row{"modeNotification", {note("^MODE:5,7"), note("^MODE:x")}, {{"systemMode", "无服务"}}, {}, 0, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// The fields decide where the status stands. Five of them, 2,1,"00C3","0010",2, are a read reply:
// status 1, access technology 2. With four, the second decides: in 2,1,"247C","0F9D2A1" it is one
// bare digit, so this is a read reply without access technology; in 5,247C,0F9D2A1,3 it is longer,
// so 5 is the status and 3 the technology. Statuses 1 and 5 enable sync and 5 also writes pane 2;
// 0 and 2 make no frame call. Technology 9 leaves the cell text alone.
INSTANTIATE_TEST_SUITE_P(
    Registration, ReceivedTexts,
    ::testing::Values(
        Row{"readReplyUtran",
            {creg("\r\n+CREG: 2,1,\"00C3\",\"0010\",2\r\n\r\nOK\r\n")},
            {{"serviceStatus", "完整服务"}, {"cellInfo", " UTRAN"}},
            {"sync=1"},
            {},
            {}},
        Row{"notificationUtran",
            {creg("+CREG: 1,\"00C3\",\"0010\",2")},
            {{"serviceStatus", "完整服务"}, {"cellInfo", " UTRAN"}},
            {"sync=1"},
            {},
            {}},
        Row{"noNetworkKeepsSync", {creg("+CREG: 0")}, {{"serviceStatus", "无网络"}}, {}, {}, {}},
        Row{"noNetworkThenInvalidSim",
            {creg("+CREG: 0"), note("^SYSINFO:0,0,0,0,255")},
            {{"serviceStatus", "无网络"},
             {"serviceDomain", "无服务"},
             {"roaming", "非漫游状态"},
             {"systemMode", "无服务"},
             {"simState", "USIM卡不存在或者PIN码没有校验或解锁"}},
            {"pane3= ", "sync=0"},
            0,
            255},
        // Registered, roaming: the roaming pane says so (stat 5 of 27.007 +CREG).
        Row{"roamingRegisteredHsdpa",
            {creg("+CREG: 5,\"00C3\",\"0010\",4")},
            {{"serviceStatus", "完整服务"}, {"cellInfo", "HSDPA模式"}, {"roaming", "漫游状态"}},
            {"sync=1", "pane2=漫游"},
            {},
            {}},
        Row{"unknownActKeepsCell",
            {creg("+CREG: 1,\"00C3\",\"0010\",3"), creg("+CREG: 2,\"00C3\",\"0010\",9")},
            {{"serviceStatus", "正在搜网"}, {"cellInfo", "EDGE模式"}},
            {"sync=1"},
            {},
            {}},
        Row{"unknownStatusEmpties", {creg("+CREG: 3"), creg("+CREG: 7")}, {}, {}, {}, {}},
        // The read reply without access technology, and with n = 0.
        Row{"readReplyAreaAndCell",
            {creg("\r\n+CREG: 2,1,\"247C\",\"0F9D2A1\"\r\n\r\nOK\r\n")},
            {{"serviceStatus", "完整服务"}},
            {"sync=1"},
            {},
            {}},
        Row{"readReplyStatusOnly", {creg("+CREG: 0,1")}, {{"serviceStatus", "完整服务"}}, {"sync=1"}, {}, {}},
        Row{"readReplySearching", {creg("+CREG: 1,2")}, {{"serviceStatus", "正在搜网"}}, {}, {}, {}},
        Row{"notificationAreaAndCell",
            {creg("+CREG: 2,\"247C\",\"0F9D2A1\"")},
            {{"serviceStatus", "正在搜网"}},
            {},
            {},
            {}},
        Row{"readReplyWithRejectCause",
            {creg("+CREG: 3,5,\"247C\",\"0F9D2A1\",2,0,13")},
            {{"serviceStatus", "完整服务"}, {"cellInfo", " UTRAN"}, {"roaming", "漫游状态"}},
            {"sync=1", "pane2=漫游"},
            {},
            {}},
        Row{"notificationUnquotedArea",
            {creg("+CREG: 5,247C,0F9D2A1,3")},
            {{"serviceStatus", "完整服务"}, {"cellInfo", "EDGE模式"}, {"roaming", "漫游状态"}},
            {"sync=1", "pane2=漫游"},
            {},
            {}},
        Row{"roamingReadReply",
            {creg("\r\n+CREG: 0,5\r\n\r\nOK\r\n")},
            {{"serviceStatus", "完整服务"}, {"roaming", "漫游状态"}},
            {"sync=1", "pane2=漫游"},
            {},
            {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The operator is the third field, the access technology the fourth. With fewer than three fields
// the operator text empties but the network type stays, as it does for the unlisted technology 7.
// Rows without ^SYSINFO expect no pane call because no radio type has been shown yet; in
// paneFollowsOperator the suffix is already known, so pane 3 is written again with the name in
// front.
INSTANTIATE_TEST_SUITE_P(
    Operator, ReceivedTexts,
    ::testing::Values(
        Row{"chinaMobileUtran", {cops("+COPS: 0,2,\"46000\",2")}, {{"operator", "中国移动"}, {"networkType", "UTRAN"}}, {}, {}, {}},
        Row{"unicomGsmCompact", {cops("\r\n+COPS: 0,2,\"46001\",1\r\n\r\nOK\r\n")},
            {{"operator", "中国联通"}, {"networkType", "GSM Compact"}}, {}, {}, {}},
        Row{"mobile46007NoAct", {cops("+COPS: 0,2,\"46007\"")}, {{"operator", "中国移动"}}, {}, {}, {}},
        Row{"unknownCodeEmptiesOperator", {cops("+COPS: 0,2,\"46000\",0"), cops("+COPS: 0,2,\"31026\",7")},
            {{"networkType", "GSM"}}, {}, {}, {}},
        Row{"noCommaKeepsNetworkType", {cops("+COPS: 0,2,\"46000\",2"), cops("+COPS: 0")}, {{"networkType", "UTRAN"}}, {}, {}, {}},
        Row{"singleCommaEmpties", {cops("+COPS: 0,2,\"46000\",2"), cops("+COPS: 0,2")}, {{"networkType", "UTRAN"}}, {}, {}, {}},
        // The start-up sequence: pane 3 ends as operator + radio type.
        Row{"paneFollowsOperator", {note("^SYSINFO:2,3,0,15,1"), cops("+COPS: 0,2,\"46000\",2"), csq("+CSQ: 150,99")},
            {{"operator", "中国移动"}, {"networkType", "UTRAN"}, {"signal", " 150"}, {"serviceDomain", "PS+CS服务"},
             {"roaming", "非漫游状态"}, {"systemMode", "TD-SCDMA模式"}, {"simState", "USIM卡状态有效"}},
            {"pane3=(TD-SCDMA)", "sync=1", "pane1= ", "pane3=中国移动(TD-SCDMA)", "signal=163"}, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The message is tied to a change from valid to unusable: SIM states 1, 0, 0 announce once, and 1,
// 255, 1, 0 twice, since the valid state in between re-arms it. Each unusable ^SYSINFO still
// switches sync off. +SIND: 1 and 0 move the same last SIM state without a sync call, while events
// 7, 8 and 11 leave it at -1. The blank after the colon is required: "+SIND:11" changes nothing.
INSTANTIATE_TEST_SUITE_P(
    SimAndIndications, ReceivedTexts,
    ::testing::Values(
        Row{"validInvalidInvalidAnnouncesOnce",
            {note("^SYSINFO:2,3,0,15,1"), note("^SYSINFO:2,3,0,15,0"), note("^SYSINFO:2,3,0,15,0")},
            {{"serviceDomain", "PS+CS服务"}, {"roaming", "非漫游状态"}, {"systemMode", "TD-SCDMA模式"}, {"simState", "USIM卡状态无效"}},
            {"pane3=(TD-SCDMA)", "sync=1", "pane1= ", "pane3=(TD-SCDMA)", "sync=0",
             "pane1=SIM卡不存在或者不可用，相关业务将被禁止", "pane3=(TD-SCDMA)", "sync=0"},
            0, 0},
        Row{"validAbsentValidInvalidAnnouncesTwice",
            {note("^SYSINFO:2,3,0,15,1"), note("^SYSINFO:2,3,0,15,255"), note("^SYSINFO:2,3,0,15,1"),
             note("^SYSINFO:2,3,0,15,0")},
            {{"serviceDomain", "PS+CS服务"}, {"roaming", "非漫游状态"}, {"systemMode", "TD-SCDMA模式"}, {"simState", "USIM卡状态无效"}},
            {"pane3=(TD-SCDMA)", "sync=1", "pane1= ", "pane3=(TD-SCDMA)", "sync=0",
             "pane1=SIM卡不存在或者不可用，相关业务将被禁止", "pane3=(TD-SCDMA)", "sync=1", "pane1= ", "pane3=(TD-SCDMA)",
             "sync=0", "pane1=SIM卡不存在或者不可用，相关业务将被禁止"},
            0, 0},
        Row{"sindSimReadyThenRemoved", {note("+SIND: 1"), note("\r\n+SIND: 0\r\n")},
            {{"simState", "SIM卡不存在不可失"}}, {"pane1= ", "pane1=SIM卡不存在或者不可用，相关业务将被禁止"}, {}, 0},
        // A SIM made valid by +SIND re-arms the announcement of its loss.
        Row{"sindValidReArmsAnnouncement",
            {note("^SYSINFO:2,3,0,15,1"), note("^SYSINFO:2,3,0,15,0"), note("+SIND: 1"), note("^SYSINFO:2,3,0,15,0")},
            {{"serviceDomain", "PS+CS服务"}, {"roaming", "非漫游状态"}, {"systemMode", "TD-SCDMA模式"}, {"simState", "USIM卡状态无效"}},
            {"pane3=(TD-SCDMA)", "sync=1", "pane1= ", "pane3=(TD-SCDMA)", "sync=0",
             "pane1=SIM卡不存在或者不可用，相关业务将被禁止", "pane1= ", "pane3=(TD-SCDMA)", "sync=0",
             "pane1=SIM卡不存在或者不可用，相关业务将被禁止"},
            0, 0},
        Row{"sindServiceEvents", {note("+SIND: 7"), note("+SIND: 8,1")},
            {{"serviceStatus", "紧急呼叫"}, {"serviceDomain", "无服务"}}, {}, {}, -1},
        Row{"sindFullService", {note("+SIND: 11")}, {{"serviceStatus", "完整服务"}, {"serviceDomain", "PS+CS服务"}}, {"sync=1"}, {}, -1},
        Row{"sindWithoutSpaceIgnored", {note("+SIND:11"), note("+SIND: 6")}, {}, {}, {}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// A serial number comes without a prefix, so its shape is the whole test: the first line with
// content must be exactly 15 digits. Sixteen digits are rejected, not cut to 15.
INSTANTIATE_TEST_SUITE_P(
    SerialNumber, ReceivedTexts,
    ::testing::Values(Row{"fifteenDigits", {note("861234567890123\r\nOK\r\n")}, {{"serialNumber", "861234567890123"}}, {}, {}, {}},
                      Row{"framedFifteenDigits", {note("\r\n861234567890123\r\n\r\nOK\r\n")},
                          {{"serialNumber", "861234567890123"}}, {}, {}, {}},
                      Row{"sixteenDigits", {note("8612345678901234\r\nOK\r\n")}, {}, {}, {}, {}},
                      Row{"fourteenDigitsAndLetter", {note("86123456789012A\r\nOK\r\n")}, {}, {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StatusModel, IgnoresOtherHintsAndTextBeyondTheViewBuffer) {
    ModelFixture f;
    const std::string text = "+CSQ: 20,99";
    HintText hint{static_cast<std::int32_t>(text.size()), text.c_str()};
    // Under the signal hint this text would give icon 160 and the text " 20", so a call recorded
    // by the end shows that an input got through. Hint 1232, null data and the late text share one
    // model and one final check.
    f.model.onUpdate(1232, &hint);
    f.model.onUpdate(HintSignalQuality, nullptr);
    // The result starts after byte 259, which the view's buffer never holds.
    const std::string late = std::string(255, ' ') + "+CSQ: 20,99";
    HintText lateHint{static_cast<std::int32_t>(late.size()), late.c_str()};
    f.model.onUpdate(HintSignalQuality, &lateHint);
    EXPECT_TRUE(f.frame.calls.empty());
    EXPECT_EQ(f.text("signal"), "");
}

TEST(StatusModel, ClearStatusKeepsSerialNumberAndCell) {
    ModelFixture f;
    int redisplays = 0;
    f.model.setRedisplay([&] { ++redisplays; });
    // Together the five inputs fill all ten texts, so one found empty later was really cleared.
    // +CREG: 1 carries no access technology, which leaves the cell text at the EDGE of sub-mode 3.
    for (const auto& input : {note("^SYSINFO:2,3,1,3,1,0,3"), note("861234567890123\r\n"), csq("+CSQ: 20,99"),
                              cops("+COPS: 0,2,\"46000\",0"), creg("+CREG: 1")})
        f.feed(input);
    // One redisplay per input, although ^SYSINFO alone sets five texts; clearStatus adds one more.
    EXPECT_EQ(redisplays, 5);
    f.model.clearStatus();
    EXPECT_EQ(redisplays, 6);
    for (const auto& field : kStatusFields) {
        const std::string name = field.name;
        if (name == "serialNumber")
            EXPECT_EQ(f.text(name), "861234567890123");
        else if (name == "cellInfo")
            EXPECT_EQ(f.text(name), "EDGE模式");
        else
            EXPECT_EQ(f.text(name), "") << name;
    }
    // Back to the starting value, so the model no longer holds a valid SIM to lose. The GSM flag
    // survives, still 1 from mode 3.
    EXPECT_EQ(f.model.lastSimState(), -1);
    EXPECT_EQ(f.model.gsmMode(), 1);
}

TEST(StatusModel, ResetAfterDeviceLossClearsPanesAndAnnouncement) {
    for (bool useMux : {false, true}) {
        ModelFixture f;
        f.feed(note("^SYSINFO:2,3,0,15,1"));
        f.feed(note("^SYSINFO:2,3,0,15,0"));
        // Valid then invalid sets the flag. Without this check the later EXPECT_FALSE would pass
        // even if nothing had been announced.
        ASSERT_TRUE(f.model.simStateAnnounced());
        f.frame.calls.clear();
        resetAfterDeviceLoss(f.model, f.frame, true, useMux);
        std::vector<std::string> expected = {"pane3= ", "pane1= "};
        // Without a second port the reset also clears the signal icon, and does so first:
        // signal=160, pane3, pane1.
        if (!useMux) expected.insert(expected.begin(), "signal=160");
        EXPECT_EQ(f.frame.calls, expected);
        EXPECT_FALSE(f.model.simStateAnnounced());
        EXPECT_EQ(f.text("simState"), "");

        f.frame.calls.clear();
        resetAfterDeviceLoss(f.model, f.frame, false, useMux);
        EXPECT_TRUE(f.frame.calls.empty());
    }
}

} // namespace
} // namespace korven::status::test
