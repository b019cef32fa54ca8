// The SMS reply parsers on any reply, and the list and read exchanges over a
// port that hands the same reply over in pieces of every size.
//   byte 0: how the reply is cut, and text mode when odd
//   byte 1: the used count the card reports before the list
//   rest:   the reply to AT+CMGL and AT+CMGR, and the +CMT/+CDS text
#include <string>
#include <string_view>

#include "fuzz/FuzzInput.h"
#include "smsvane/ReplyParsers.h"
#include "smsvane/SmsService.h"
#include "smsvane/tests/ScriptedPort.h"

using namespace korven;
using namespace korven::sms;

namespace {

void parsePure(std::string_view reply) {
    (void)parseCpmsRead(reply);
    (void)parseCregRead(reply);
    (void)parseCscaRead(reply);
    if (const auto reference = parseCmgsReference(reply))
        fuzz::require(*reference >= 0 && *reference <= 255, "a message reference is one octet");
    (void)parseCmgrPdu(reply);
    (void)parseCmtPdu(reply);
    (void)parseCdsPdu(reply);
    SmsRecord records[4];
    ReferenceTable references;
    const ListContext context{0, latin1Decoder, &references};
    parseCmglPdu(reply, records, 4, context);
    parseCmglText(reply, records, 4, context);
    (void)parseCmtText(reply, context);
}

void exchange(std::string_view reply, std::uint8_t shape, int used) {
    test::ScriptedPort port;
    const std::string cpms = "\r\n+CPMS: \"ME\"," + std::to_string(used) + ",255,\"ME\"," + std::to_string(used) +
                             ",255,\"ME\"," + std::to_string(used) + ",255\r\n\r\nOK\r\n";
    port.answer("AT+CPMS", {cpms});
    port.answer("AT+CMGF", {"\r\nOK\r\n"});
    port.answer("AT+CMGL", fuzz::chunked(reply, shape));
    port.answer("AT+CMGR", fuzz::chunked(reply, static_cast<std::uint8_t>(shape + 1)));

    SmsSettings settings;
    settings.retryTimes = 2;
    SmsService sms(settings);
    sms.setPort(&port);
    if (shape & 1) sms.setMode(1);
    int count = 0;
    if (sms.listAll(&count)) {
        fuzz::require(count >= 0 && count <= used + 20, "the list fills no more slots than it made");
        for (int i = 0; i < count; ++i) fuzz::require(sms.recordAt(i) != nullptr, "every listed record is there");
    }
    SmsRecord one;
    sms.readOne(1, &one);
    const std::string text(reply);  // the dispatcher hands over NUL-terminated chunks
    sms.parseDeliver(text.c_str(), &one);
    sms.parseStatusReport(text.c_str(), &one);
    sms.setPort(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::string_view reply(reinterpret_cast<const char*>(data) + 2, size - 2);
    parsePure(reply);
    exchange(reply, data[0], data[1]);
    return 0;
}
