// The card's unsolicited output, cut into pieces of every size, through the
// chunk assembler and dispatcher into the status model, the ringing and the
// SMS line parsers; and the status parsers on the same text alone.
//   byte 0: how the bytes are cut; rest: what the card sends
#include <string>
#include <string_view>

#include "dispatch/RecordingFrame.h"
#include "dispatch/UnsolicitedDispatcher.h"
#include "fuzz/FuzzInput.h"
#include "platform/CodePage.h"
#include "smsvane/SmsService.h"
#include "status/StatusModel.h"
#include "status/StatusParsers.h"

using namespace korven;

namespace {

void parseAlone(std::u16string_view text) {
    status::leadingInt(text);
    status::parseSignalQuality(text);
    status::parseOperatorReply(text);
    status::parseRegistration(text);
    status::parseSystemInfo(text);
    status::parseModeNotification(text);
    status::parseIndicationEvent(text);
    status::serialNumberLine(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    parseAlone(platform::fromAnsi(bytes));

    dispatch::RecordingFrame frame;
    status::StatusModel model{frame};
    sms::SmsService sms{sms::SmsSettings{}};
    dispatch::UnsolicitedDispatcher dispatcher{frame, &model, &sms, [] { return 1; }};
    frame.views = [&model](unsigned hint, const status::HintText& text) { model.onUpdate(hint, &text); };
    frame.onCommand = [&frame](unsigned) { frame.infoExists = true; };
    for (const std::string& chunk : fuzz::chunked(bytes, data[0])) {
        dispatcher.onPortData(chunk.data(), chunk.size());
        fuzz::require(dispatcher.lastDispatched().size() <= bytes.size(), "a dispatched text is made of what came");
    }
    return 0;
}
