// The SMS library against korven-cardsim over a real pseudo-terminal, through
// the port component, as the program drives it.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "cardsim/families/SmsCardPdu.h"
#include "cardhost/testkit/SimulatedCard.h"
#include "contracts/Port.h"
#include "platform/MessageHandlers.h"
#include "platform/Messages.h"
#include "platform/PollEventLoop.h"
#include "smsvane/LongMessage.h"
#include "smsvane/SmsService.h"

using namespace korven;
using namespace korven::sms;
using korven::cardsim::testkit::CardOptions;
using korven::cardsim::testkit::SimulatedCard;

namespace {

// Drives the SMS service through a real port object against a simulated card and checks the
// records, counts and error codes it gives. A test calls start() with the card's initial storages,
// which opens the port, attaches the service and sets echo and mode; it then selects a storage and
// lists, sends or reads. Failures are produced on the card's side: a command that fails or stays
// silent, a held-back reply, an unplugged device. The service works on a port pointer that the
// fixture owns, which fixes the order of teardown.
struct PortRelease {
    void operator()(IPort* p) const { p->release(); }
};
// Lets unique_ptr end the object through its own release() instead of delete; it is not called for
// a null pointer.
struct SmsRelease {
    void operator()(ISms* s) const { s->release(); }
};

// One stored entry in the form the card's state takes: status 0 is unread, 1 read, 3 sent.
nlohmann::json message(int index, int status, const std::string& pdu) {
    return {{"index", index}, {"status", status}, {"pdu", pdu}};
}

// A DELIVER written by the card's own builder (independent of the codec).
std::string deliver(const std::string& from, const std::u16string& text) {
    // The last argument is the time stamp as yyMMddhhmmss; the library shows it as "23-01-15
    // 12:34:50".
    return cardsim::sms::deliverPdu("+8613800250500", from, text, "230115123450");
}

class SmsOnCard : public ::testing::Test {
protected:
    // Each test calls this itself, because the storages must be known before the card starts. A
    // failed ASSERT in here leaves only start(), not the test that called it.
    void start(nlohmann::json sms = nlohmann::json::object(), int baud = 0) {
        CardOptions options;
        options.state = {{"card", {{"echo", true}}}, {"sms", sms}};
        options.baud = baud;
        options.registerForDiscovery = false;
        card_ = std::make_unique<SimulatedCard>(options);
        ASSERT_TRUE(card_->started()) << card_->error();
        IPort* raw = nullptr;
        ASSERT_EQ(CreatePort(&raw, 1), 1);
        port_.reset(raw);
        PortAttr attr{};
        const std::string& device = card_->devicePath();
        // The loop stops one place before the end of the array, and the zeroed attr supplies the
        // terminator.
        for (std::size_t i = 0; i < device.size() && i + 1 < std::size(attr.ComName); ++i)
            attr.ComName[i] = static_cast<char16_t>(device[i]);
        attr.BaudRate = 115200;
        ASSERT_NE(port_->open(&attr), 0);
        // Short waits so the failure cases stay quick; the reads return as
        // soon as data comes, so the others do not depend on them.
        SmsSettings settings;
        settings.retryTimes = 3;
        settings.readOneTimeout = 300;
        settings.readAllTimeout = 300;
        settings.sendTimeout = 300;
        settings.getIncomingTimeout = 100;
        sms_.reset(new SmsService(settings));
        sms_->setPort(port_.get());
        // The card was started with echo on, so until this succeeds it sends each command back
        // ahead of the reply.
        ASSERT_EQ(sms_->disableEcho(), 1);
        ASSERT_EQ(sms_->setMode(0), 1);
    }
    void SetUp() override { platform::installEventLoop(&loop_); }
    // The service goes first because it holds a plain pointer to the port; the port is then closed
    // and released while the event loop is still installed. port_ is null if start() failed early
    // or was not called.
    void TearDown() override {
        sms_.reset();
        if (port_) port_->close();
        port_.reset();
        platform::installEventLoop(nullptr);
    }

    // Declared first and so destroyed last, after the objects that may have used it.
    platform::PollEventLoop loop_;
    std::unique_ptr<SimulatedCard> card_;
    std::unique_ptr<IPort, PortRelease> port_;
    std::unique_ptr<ISms, SmsRelease> sms_;
};

TEST_F(SmsOnCard, EmptyStorageIsNotListed) {
    start();
    card_->ctl({"fail", "AT+CMGL"});  // a list command would now make listAll fail
    ASSERT_EQ(sms_->selectStorage(0), 1);
    // The -1 shows that listAll writes the count itself even when there is nothing to list.
    int count = -1;
    EXPECT_EQ(sms_->listAll(&count), 1);
    EXPECT_EQ(count, 0);
}

TEST_F(SmsOnCard, ThreeMessagesOneOfThemAStatusReport) {
    start({{"storages",
            {{"ME",
              {{"messages",
                {message(1, 1, deliver("+8613912345678", u"hello")), message(2, 0, deliver("10086", u"\u4F60\u597D")),
                 {{"index", 5}, {"status", 1}, {"report", 0}}}}}}}}});
    ASSERT_EQ(sms_->selectStorage(0), 1);
    int count = 0;
    ASSERT_EQ(sms_->listAll(&count), 1);
    // The records are read through pointers below, so a wrong count must end the test here.
    ASSERT_EQ(count, 3);
    EXPECT_EQ(std::u16string(sms_->recordAt(0)->address), u"+8613912345678");
    EXPECT_EQ(std::u16string(sms_->recordAt(0)->text), u"hello");
    EXPECT_EQ(std::u16string(sms_->recordAt(0)->timestamp), u"23-01-15 12:34:50");
    EXPECT_EQ(std::u16string(sms_->recordAt(1)->text), u"\u4F60\u597D");
    EXPECT_EQ(sms_->recordAt(1)->status, 0);
    // A record's position in the list is not its index on the card: the third record sits at index
    // 5.
    EXPECT_EQ(sms_->recordAt(2)->index, 5);
    EXPECT_EQ(sms_->recordAt(2)->statusReport, 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sms_->recordAt(i)->storage, 0);
}

TEST_F(SmsOnCard, MoreEntriesThanRecordSlots) {
    // The SIM reports 2 slots yet holds 4: the list keeps the first two.
    nlohmann::json messages = nlohmann::json::array();
    // The texts run from "m1" to "m4", so they show which entries were kept.
    for (int i = 1; i <= 4; ++i) messages.push_back(message(i, 1, deliver("1", u"m" + std::u16string(1, u'0' + i))));
    start({{"storages", {{"SM1", {{"capacity", 2}, {"messages", messages}}}}}});
    ASSERT_EQ(sms_->selectStorage(1), 1);
    int count = 0;
    // More entries than slots is no failure: the call still succeeds, and the surplus is dropped.
    ASSERT_EQ(sms_->listAll(&count), 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(std::u16string(sms_->recordAt(1)->text), u"m2");
    EXPECT_EQ(sms_->recordAt(1)->storage, 1);
}

TEST_F(SmsOnCard, SendOneAndThreePartsThenReadThemBack) {
    start();
    ASSERT_EQ(sms_->selectStorage(0), 1);
    // The braces and the euro sign take two septets each, so these 21 characters need 24 septets
    // and still fit one part.
    const std::u16string shortText = u"Meet at 6 {gate B} \u20AC5";
    std::u16string longText;
    for (int i = 0; i < 20; ++i) longText += u"part-of-a-long-text ";
    longText = longText.substr(0, 400);  // 400 septets: 153 + 153 + 94
    for (const auto& text : {shortText, longText}) {
        const SplitMessage split = splitMessage(text);
        // The reference is fetched once per message, before any part is sent, so all its parts
        // carry the same one.
        const auto records = partRecords(split, u"+8613912345678", sms_->nextFreeReference(), 24, false);
        // send() takes a pointer to a record it may change, and the list is const, so each part is
        // copied.
        for (auto r : records) ASSERT_EQ(sms_->send(&r, 0), 1) << sms_->lastError();
    }
    int count = 0;
    ASSERT_EQ(sms_->listAll(&count), 1);
    // The card keeps a copy of each part sent: one for the short text and three for the long one.
    ASSERT_EQ(count, 4);
    EXPECT_EQ(std::u16string(sms_->recordAt(0)->text), shortText);
    EXPECT_EQ(sms_->recordAt(0)->concatenated, 0);
    EXPECT_EQ(sms_->recordAt(0)->status, 3);
    std::u16string joined;
    for (int i = 1; i < 4; ++i) {
        const SmsRecord* r = sms_->recordAt(i);
        EXPECT_EQ(r->concatenated, 1);
        EXPECT_EQ(r->parts, 3);
        EXPECT_EQ(r->sequence, i);
        // A one-part message carries no reference: the long one gets the first.
        EXPECT_EQ(r->reference, 0);
        joined += r->text;
    }
    EXPECT_EQ(joined, longText);
    // The three parts together used up one reference, not three.
    EXPECT_EQ(sms_->nextFreeReference(), 1);
    SmsRecord read;
    // readOne takes the index on the card, not the position in the list.
    ASSERT_EQ(sms_->readOne(sms_->recordAt(2)->index, &read), 1);
    EXPECT_EQ(std::u16string(read.text), std::u16string(sms_->recordAt(2)->text));
    EXPECT_EQ(std::u16string(read.address), u"+8613912345678");
}

TEST_F(SmsOnCard, PromptThatNeverComesFailsWithSendError) {
    start();
    card_->ctl({"silent", "AT+CMGS"});
    const auto records = partRecords(splitMessage(u"hi"), u"123", 0, 0, false);
    SmsRecord r = records[0];
    // Marked by hand as part 1 of 2, because a one-part message carries no reference and could not
    // show whether a failed send uses one up.
    r.concatenated = 1;
    r.parts = 2;
    r.sequence = 1;
    EXPECT_EQ(sms_->send(&r, 0), 0);
    EXPECT_EQ(sms_->lastError(), kSmsErrSend);
    // The failed send must leave the reference free for the next message.
    EXPECT_EQ(sms_->nextFreeReference(), 0);
}

TEST_F(SmsOnCard, IndicationInTheMiddleOfACommandIsQueued) {
    start();
    card_->ctl({"delay", "400", "AT+CPMS?"});
    int total = 0, used = 0, result = 0;
    // The query blocks until its reply comes, so it runs on its own thread while this one acts on
    // the card. The 150 ms pause falls inside the 400 ms delay.
    std::thread query([&] { result = sms_->capacity(&total, &used); });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    card_->ctl({"sms-new", "me", "10086", "hello"});  // "+CMTI: "ME",1" while the reply is held back
    // The thread writes result, so it must have ended before result is read.
    query.join();
    EXPECT_EQ(result, 1);
    int index = 0;
    // The indication came in while another reply was awaited; it must be kept for this call and
    // not thrown away with that reply.
    EXPECT_EQ(sms_->nextPending(&index), 1);
    EXPECT_EQ(index, 1);
}

TEST_F(SmsOnCard, PacedListWithTheProgramsNotificationTarget) {
    // As in the program: the main frame receives the port's unsolicited
    // data, and the list pumps waiting messages between its reads. No list
    // byte may end up at the frame instead of in the list.
    nlohmann::json messages = nlohmann::json::array();
    // 160 characters pack into 140 octets, or 280 hex digits per entry before any header, so at
    // the paced speed the list needs many reads.
    for (int i = 1; i <= 20; ++i) messages.push_back(message(i, 1, deliver("+8613912345678", std::u16string(160, u'y'))));
    start({{"storages", {{"ME", {{"capacity", 100}, {"messages", messages}}}}}}, 115200);
    platform::MessageHandlers frame(loop_);
    std::string delivered;
    frame.on(platform::kMsgPortData, [&](std::uintptr_t bytes, std::intptr_t count) -> std::intptr_t {
        // The message carries an address and a byte count, and the bytes are copied out while it
        // is being handled.
        delivered.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
        return 0;
    });
    port_->setNotification(&frame, 0, 0, platform::kMsgPortData);
    int progressSteps = 0;
    platform::MessageHandlers progress(loop_);
    progress.on(platform::kMsgProgress, [&](std::uintptr_t step, std::intptr_t) -> std::intptr_t {
        progressSteps += step == platform::kProgressStep;
        return 0;
    });
    sms_->setProgressWindow(&progress);
    ASSERT_EQ(sms_->selectStorage(0), 1);
    int count = 0;
    ASSERT_EQ(sms_->listAll(&count), 1) << "frame got: " << delivered.substr(0, 200);
    EXPECT_EQ(count, 20);
    // Other port data may reach the frame; only list lines must not.
    EXPECT_EQ(delivered.find("+CMGL"), std::string::npos);
    // Lets progress messages still waiting in the loop arrive before they are counted.
    loop_.runFor(std::chrono::milliseconds(20));
    EXPECT_GT(progressSteps, 1);
    // The frame is a local that is gone before TearDown closes the port, so the port must stop
    // sending to it first.
    port_->stopNotification();
}

TEST_F(SmsOnCard, UnpluggedInTheMiddleOfAListFailsCleanly) {
    nlohmann::json messages = nlohmann::json::array();
    for (int i = 1; i <= 60; ++i) messages.push_back(message(i, 1, deliver("+8613912345678", std::u16string(150, u'x'))));
    start({{"storages", {{"ME", {{"capacity", 100}, {"messages", messages}}}}}}, 9600);  // ~10 s of list at 9600 baud
    ASSERT_EQ(sms_->selectStorage(0), 1);
    // Both start at -1, so the zeros expected below must have been written by the call.
    int count = -1, result = -1;
    std::thread list([&] { result = sms_->listAll(&count); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // At 300 ms the list is still running, so the port is lost between two of its reads.
    card_->unplug();
    list.join();
    EXPECT_EQ(result, 0);
    // Entries that had already arrived are not handed out as a shorter list: the count is 0.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(sms_->lastError(), kSmsErrListAll);
    EXPECT_EQ(sms_->checkConnection(), 0);
}

} // namespace
