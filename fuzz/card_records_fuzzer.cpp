// The card's AT##MMI replies as the phonebook, memo and group components
// read them: the reply cut into pieces of every size, its lines collected,
// zero runs unpacked, and each payload read as every kind of record in both
// byte orders. A record that decodes and encodes again decodes to itself.
//   byte 0: how the reply is cut; rest: the reply
#include <string>
#include <string_view>

#include "fuzz/FuzzInput.h"
#include "grouplex/GroupWire.h"
#include "grouplex/wire/CardChannel.h"
#include "grouplex/wire/ClockText.h"
#include "grouplex/wire/ContactRecord.h"
#include "grouplex/wire/MemoRecord.h"
#include "smsvane/tests/ScriptedPort.h"

using namespace korven;
using korven::fuzz::require;

namespace {

void readRecords(const mmi::Bytes& bytes) {
    if (auto contact = mmi::decodeContact(bytes)) {
        if (auto encoded = mmi::encodeContact(*contact))
            require(mmi::decodeContact(*encoded) == contact, "a contact survives encode and decode");
    }
    if (auto memo = mmi::decodeMemo(bytes)) {
        if (auto encoded = mmi::encodeMemo(*memo))
            require(mmi::decodeMemo(*encoded) == memo, "a memo survives encode and decode");
    }
    for (bool bigEndian : {true, false}) {
        groups::decodeRecordReply(bytes, bigEndian, 1);
        if (auto list = groups::decodeListReply(bytes, bigEndian))
            require(list->ids.size() <= groups::kMaxListedGroups, "a list holds at most 20 ids");
    }
}

void readPayload(std::string_view payload) {
    if (auto bytes = mmi::fromHex(mmi::hexPrefix(payload))) {
        readRecords(*bytes);
        const std::string hex = mmi::toHex(*bytes);
        require(mmi::unpackZeroRuns(mmi::packZeroRuns(hex), hex.size()) == hex, "zero runs unpack to the line");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string_view reply(reinterpret_cast<const char*>(data) + 1, size - 1);
    mmi::parseClockText(reply);
    if (auto unpacked = mmi::unpackZeroRuns(reply, std::size_t{64} * 1024)) readPayload(*unpacked);

    sms::test::ScriptedPort port;
    port.answer("AT", fuzz::chunked(reply, data[0]));
    mmi::CardChannel channel(1);
    channel.setPort(&port);
    channel.setMmiVersion(2);
    const mmi::Reply answer = channel.run("AT##MMI70=1");
    for (const std::string& payload : mmi::mmiPayloads(answer)) readPayload(payload);
    return 0;
}
