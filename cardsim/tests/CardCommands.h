#pragma once
// The korvenctl commands the hostile-card and unplug tables run, each with
// the card command that carries its work (the one a fault is set on).
#include <string>
#include <vector>

namespace korven::cardsim::test {

struct CardCommand {
    const char* name;  // test name
    std::vector<std::string> args;  // korvenctl arguments; "{backup}" is the backup file
    const char* workCommand;  // prefix of the card command doing the work
    bool sameAnswer = true;  // two complete runs print the same (not so for the clock)
};

inline const std::vector<CardCommand>& cardCommands() {
    static const std::vector<CardCommand> commands = {
        {"status", {"--json", "status"}, "AT##MMIREADY?"},
        {"sms_list", {"--json", "sms", "list", "--storage", "me"}, "AT+CMGL"},
        {"sms_read", {"--json", "sms", "read", "1", "--storage", "me"}, "AT+CMGR"},
        {"sms_send", {"--json", "sms", "send", "+8613912345678", "Meeting moved to 3pm"}, "AT+CMGS"},
        {"sms_send_3_parts",
         {"--json", "sms", "send", "+8613912345678",
          std::string(150, 'a') + " " + std::string(150, 'b') + " " + std::string(100, 'c')},
         "AT+CMGS"},
        {"sms_delete", {"--json", "sms", "delete", "1", "--storage", "me"}, "AT+CMGD"},
        {"phonebook_list", {"--json", "phonebook", "list", "--storage", "me"}, "AT##MMI70"},
        {"phonebook_add",
         {"--json", "phonebook", "add", "--storage", "me", "--name", "Zoe", "--mobile", "13700000000"},
         "AT##MMI71"},
        {"phonebook_delete", {"--json", "phonebook", "delete", "--storage", "me", "1"}, "AT+CPBW"},
        {"memo_list", {"--json", "memo", "list"}, "AT##MMI81"},
        {"memo_add", {"--json", "memo", "add", "--title", "Dentist"}, "AT##MMI82"},
        {"groups_list", {"--json", "groups", "list"}, "AT##MMI60"},
        {"clock", {"--json", "clock"}, "AT+CCLK", false},
        {"backup_save", {"--json", "backup", "save", "{backup}"}, "AT##MMI70"},
    };
    return commands;
}

// Short waits, as a user would set them for a card on a short cable: the
// tables then end in seconds where the program bounds its waits.
inline constexpr const char* kTimeoutIni =
    "[SMS]\r\nRetryTimes=2\r\nReadOneTimeout=1000\r\nReadAllTimeout=3000\r\nDeleteOneTimeout=1000\r\n"
    "DeleteAllTimeout=1000\r\nSendTimeout=3000\r\nGetINCMTimeout=200\r\n"
    "[MMIPBG]\r\nRetryTimes=2\r\nReadOneTimeout=1000\r\n";

}  // namespace korven::cardsim::test
