#pragma once
// The card's short-message service (3GPP TS 27.005 in PDU mode): storages
// for card memory and each SIM, list, read, send with the "> " prompt,
// delete, service centre, and control commands that make messages arrive.
#include <array>
#include <map>
#include <string>

#include "cardsim/CommandFamily.h"

namespace korven::cardsim {

struct SmsStored {
    int status = 0;        // 0 unread, 1 read, 2 stored unsent, 3 stored sent
    std::string pdu;       // hex with service-centre field; empty for a report entry
    int reportDigit = -1;  // >= 0: a status-report entry listed without PDU
};

struct SmsStorage {
    int capacity = 50;
    std::map<int, SmsStored> messages;  // by index from 1
    int used() const { return static_cast<int>(messages.size()); }
    int freeIndex() const;
};

class SmsFamily final : public CommandFamily {
public:
    std::string_view name() const override { return "sms"; }
    std::optional<std::string> handle(std::string_view line, CardContext& card, CardOutput& out) override;
    std::optional<std::string> control(const std::vector<std::string>& args, CardContext& card,
                                       CardOutput& out) override;
    void load(const nlohmann::json& state, CardContext& card) override;
    void save(nlohmann::json& state) const override;

private:
    enum Store { Memory = 0, Sim = 1 };
    // The storage a name stands for: "ME"/"BM" card memory, "SM" the active SIM.
    SmsStorage* storage(int store, const CardContext& card);
    std::optional<int> storeOf(std::string_view quotedName) const;
    std::string storeName(int store) const;
    std::string handleCpms(std::string_view rest, CardContext& card);
    std::string handleList(std::string_view rest, CardContext& card);
    std::string handleRead(std::string_view rest, CardContext& card, CardOutput& out);
    std::string handleSend(std::string_view rest, CardContext& card, CardOutput& out);
    std::string handleDelete(std::string_view rest, CardContext& card, CardOutput& out);
    std::string cpmsCounts(const CardContext& card);
    std::string newMessage(const std::vector<std::string>& args, CardContext& card, CardOutput& out, bool longMessage);
    std::string timestampNow() const;

    SmsStorage memory_{200, {}};
    std::array<SmsStorage, 4> sims_{};
    bool memoryIsBm_ = false;        // the card names its memory "BM" instead of "ME"
    std::array<int, 3> selected_{};  // CPMS mem1 (read/delete), mem2 (write/send), mem3 (receive)
    int mode_ = 0;                   // AT+CMGF
    std::string cnmi_ = "0,0,0,0,0";
    std::string serviceCentre_ = "+8613800250500";
    std::string savedServiceCentre_ = "+8613800250500";
    int cmms_ = 0;
    int cregMode_ = 0;
    int registration_ = 1;
    int nextReference_ = 0;  // TP-MR the card gives each sent message
};

} // namespace korven::cardsim
