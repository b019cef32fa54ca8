#pragma once
// The card contents the benchmarks read: a full card memory phonebook and
// SIM, and a storage of mixed short messages as a real one holds them.
#include <string>

#include <nlohmann/json.hpp>

#include "cardsim/families/SmsCardPdu.h"

namespace korven::bench {

// 500 card-memory entries (every field kind) and 250 SIM entries.
inline nlohmann::json phonebookState() {
    nlohmann::json memory = nlohmann::json::array(), sim = nlohmann::json::array();
    for (int i = 1; i <= 500; ++i)
        memory.push_back({{"index", i},
                          {"name", (i % 2 ? "联系人" : "Contact ") + std::to_string(i)},
                          {"mobile", "+86139" + std::to_string(10000000 + i)},
                          {"office", i % 3 ? "" : "010" + std::to_string(6000000 + i)},
                          {"email", i % 4 ? "" : "person" + std::to_string(i) + "@example.org"},
                          {"group", i % 5}});
    for (int i = 1; i <= 250; ++i)
        sim.push_back({{"index", i},
                       {"name", "SIM 号码 " + std::to_string(i)},
                       {"number", "137" + std::to_string(10000000 + i)}});
    return {{"phonebook",
             {{"me", {{"capacity", 500}, {"entries", memory}}}, {"sim1", {{"capacity", 250}, {"entries", sim}}}}}};
}

// 255 messages in the card memory: short and full 7-bit texts, Chinese UCS2,
// three-part long messages, read and unread, and status-report entries.
inline nlohmann::json smsState() {
    using cardsim::sms::deliverPdu;
    nlohmann::json messages = nlohmann::json::array();
    int index = 1, reference = 0;
    auto add = [&](const std::string& pdu, int status) {
        messages.push_back({{"index", index++}, {"status", status}, {"pdu", pdu}});
    };
    while (index <= 255) {
        const int kind = index % 6;
        const std::string from = "+86139" + std::to_string(12340000 + index);
        const std::string when = "2601" + std::to_string(10 + index % 18) + "1234" + std::to_string(10 + index % 50);
        if (kind == 0) {
            add(deliverPdu("+8613800250500", from, u"OK, see you at 6", when), 1);
        } else if (kind == 1) {
            std::u16string text;
            for (int k = 0; k < 160; ++k) text += static_cast<char16_t>(u'a' + (index + k) % 26);
            add(deliverPdu("+8613800250500", from, text, when), index % 2);
        } else if (kind == 2) {
            add(deliverPdu("+8613800250500", from, u"今天晚上七点在老地方见面，别忘了带上资料。", when), 0);
        } else if (kind == 3 && index + 2 <= 255) {
            ++reference;
            for (int part = 1; part <= 3; ++part) {
                std::u16string text;
                for (int k = 0; k < 153; ++k) text += static_cast<char16_t>(u'A' + (part + k) % 26);
                add(deliverPdu("+8613800250500", from, text, when, {reference % 256, 3, part}), 1);
            }
        } else if (kind == 4) {
            messages.push_back({{"index", index++}, {"status", 1}, {"report", 0}});
        } else {
            add(deliverPdu("+8613800250500", "10086", u"您的话费余额为 25.60 元。Balance 25.60", when), 1);
        }
    }
    return {{"sms", {{"storages", {{"ME", {{"capacity", 300}, {"messages", messages}}}}}}}};
}

}  // namespace korven::bench
