#pragma once
// Parsers for the card's replies to the SMS commands: plain functions from
// the reply bytes to a result, apart from the exchange that reads the port.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contracts/ISms.h"
#include "smsvane/PduCodec.h"

namespace korven::sms {

// Each parser gives its whole result or nullopt, never part of one.

// "+CPMS: "SM",3,50,...": used is the field after the first comma, total
// the one after the second.
struct Capacity {
    int used = 0;
    int total = 0;
};
std::optional<Capacity> parseCpmsRead(std::string_view reply);
// "+CREG: 0,1": the number after the comma.
std::optional<int> parseCregRead(std::string_view reply);
// "+CSCA: "+8613800100500",145": the text between the first two quotes.
std::optional<std::string_view> parseCscaRead(std::string_view reply);

// "+CMGS: <mr>[,<scts>]": the message reference the card gave a send.
std::optional<int> parseCmgsReference(std::string_view reply);

// "+CMGR: <stat>,[<alpha>],<length>\r\n<pdu>\r\n" (PDU mode).
struct PduLine {
    int status = 0;
    int tpduLength = 0;
    std::string_view pdu;  // never empty
};
std::optional<PduLine> parseCmgrPdu(std::string_view reply);
// "+CMT: [<alpha>],<length>\r\n<pdu>\r\n" and "+CDS: <length>\r\n<pdu>\r\n".
std::optional<PduLine> parseCmtPdu(std::string_view text);
std::optional<PduLine> parseCdsPdu(std::string_view text);

// Fills up to slots records from a "+CMGL:" list and returns how many were
// parsed, or -1 when an entry lacks a comma or line end it needs. Entries
// without a PDU (the card's status-report entries) get the digit behind
// their status as text and the status-report flag.
// A listed entry whose PDU gave no message, at record slot `slot`.
struct UndecodedEntry {
    int slot = 0;
    std::string pdu;
    SmsUndecodedReason reason = kSmsUndecodedNone;
};

struct ListContext {
    int storage = 0;
    OctetTextDecoder ansiText = latin1Decoder;  // 8-bit bodies and text-mode fields
    ReferenceTable* references = nullptr;       // flags set for received parts
    // When set, an entry whose PDU gives no message keeps its record (index,
    // status, storage) and is told here; else it fails the list.
    std::vector<UndecodedEntry>* undecoded = nullptr;
};
int parseCmglPdu(std::string_view reply, SmsRecord* records, int slots, const ListContext& context);
int parseCmglText(std::string_view reply, SmsRecord* records, int slots, const ListContext& context);

// Text mode "+CMT: "<oa>",[<alpha>],"<scts>"\r\n<text>": nullopt without
// the quoted originator or the line end before the text.
std::optional<SmsRecord> parseCmtText(std::string_view text, const ListContext& context);

} // namespace korven::sms
