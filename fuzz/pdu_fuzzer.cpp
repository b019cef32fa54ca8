// The PDU decoder on any hex text the card could list. Whatever it decodes,
// encoding is a normalisation: once a message has been through encode and
// decode (which drops what a SUBMIT cannot carry, and the alphabet of an
// empty body), encoding and decoding it again gives the same PDU and fields.
#include <cstring>
#include <string_view>

#include "fuzz/FuzzInput.h"
#include "smsvane/PduCodec.h"

using namespace korven;
using namespace korven::sms;
using korven::fuzz::require;

namespace {

bool sameMessage(const SmsRecord& a, const SmsRecord& b) {
    return std::memcmp(a.address, b.address, sizeof a.address) == 0 && a.ucs2 == b.ucs2 && a.length == b.length &&
           std::memcmp(a.text, b.text, sizeof a.text) == 0 && a.concatenated == b.concatenated &&
           a.reference == b.reference && a.parts == b.parts && a.sequence == b.sequence &&
           a.statusReport == b.statusReport;
}

// A decoded record counts octets and carries the validity as the raw
// octet; sending takes characters and hours, as a forwarding caller sets them.
SmsRecord asOutgoing(SmsRecord record) {
    int characters = 0;
    while (characters < 161 && record.text[characters] != 0) ++characters;
    record.length = characters;
    record.validity = 24;
    return record;
}

SmsRecord decodeEncoded(const EncodedSubmit& encoded) {
    SmsRecord record;
    require(decodePdu(encoded.hex, static_cast<std::size_t>(encoded.hexLength), encoded.tpduLength, record),
            "an encoded SUBMIT decodes");
    return record;
}

void checkRoundTrip(const SmsRecord& received) {
    EncodedSubmit normalised;
    encodeSubmit(asOutgoing(received), normalised);
    const SmsRecord decoded = decodeEncoded(normalised);
    EncodedSubmit first;
    encodeSubmit(asOutgoing(decoded), first);
    require(first.hexLength == static_cast<int>(std::strlen(first.hex)), "hexLength is the text's length");
    const SmsRecord once = decodeEncoded(first);
    EncodedSubmit second;
    encodeSubmit(asOutgoing(once), second);
    const SmsRecord twice = decodeEncoded(second);
    require(sameMessage(once, twice), "decode(encode(x)) is stable after one round");
    require(std::strcmp(first.hex, second.hex) == 0, "encode(decode(encode(x))) == encode(x)");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view hex(reinterpret_cast<const char*>(data), size);
    SmsRecord record;
    const int tpdu = tpduLengthFromSmsc(hex.data(), hex.size());
    if (tpdu >= 0 && decodePdu(hex.data(), hex.size(), tpdu, record)) checkRoundTrip(record);
    // The length a "+CMGL:" line announces need not match the PDU behind it.
    for (int announced : {0, 1, static_cast<int>(size / 2), static_cast<int>(size), 255})
        if (decodePdu(hex.data(), hex.size(), announced, record)) checkRoundTrip(record);
    decodeStatusReport(hex.data(), hex.size(), record);
    return 0;
}
