#pragma once
// PDUs the simulated card makes on its own: received messages (SMS-DELIVER)
// and status reports, written here apart from the host's codec so that the
// card stays an independent check of it.
#include <string>
#include <vector>

namespace korven::cardsim::sms {

struct DeliverPart {
    int reference = 0;
    int parts = 0;     // 0: no concatenation header
    int sequence = 0;
};

// Service centre and sender as "+digits" or "digits"; text in UTF-8. Plain
// ASCII letters, digits and the punctuation shared with the GSM alphabet go
// 7-bit, anything else UCS2. timestamp: "yyMMddhhmmss".
std::string deliverPdu(const std::string& serviceCentre, const std::string& sender, const std::u16string& text,
                       const std::string& timestamp, const DeliverPart& part = {});
// A status report for a message to recipient; status 0 = delivered.
std::string statusReportPdu(const std::string& serviceCentre, const std::string& recipient, int reference,
                            const std::string& timestamp, int status);
// The TPDU length: the octets behind the service-centre field.
int tpduLength(const std::string& pduHex);

std::u16string utf8ToUtf16(const std::string& text);
// Splits a text into count parts of nearly equal length.
std::vector<std::u16string> splitEvenly(const std::u16string& text, int count);

} // namespace korven::cardsim::sms
