#pragma once
// The card's line protocol without any I/O: bytes from the host go in, the
// bytes the card sends back come out (with the pause a fault asks for).
// Echo, line assembly, text mode (after "> "), fault rules and the dispatch
// to the command families live here; the server moves the bytes.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cardsim/CommandFamily.h"
#include "cardsim/FaultRules.h"

namespace korven::cardsim {

struct Emission {
    // How the server puts the bytes on the line.
    enum class Pace {
        Normal,
        Drip,  // one byte a second
        Endless,  // bytes is repeated until the host sends again
    };
    std::string bytes;
    int delayMs = 0;           // send no earlier than this after now
    bool unsolicited = false;  // may overtake a reply that is still delayed
    Pace pace = Pace::Normal;
    // Set: the bytes are made when delayMs have passed (unsolicitedLater).
    std::function<std::string()> produce;
};

class CardCore final : public CardOutput {
public:
    explicit CardCore(std::vector<std::unique_ptr<CommandFamily>> families);

    CardContext& context() { return card_; }
    const CardContext& context() const { return card_; }
    FaultRules& faults() { return faults_; }

    // The next reply to a command line starting with command (upper case;
    // empty: any) gets bytes after its first afterLines lines; with
    // toText, the reply to the text that command asks for (the body of
    // AT+CMGS) instead of the command's own.
    struct Inside {
        std::string command;
        std::size_t afterLines = 0;
        std::string bytes;
        bool toText = false;
    };
    void putInsideNextReply(Inside inside) { inside_ = std::move(inside); }

    // A plug after an unplug: no half line, no text mode, echo as at power-up.
    void powerUp(bool echo);

    // Host bytes in; the answer is queued for takeOutput().
    void receive(std::string_view bytes);
    std::vector<Emission> takeOutput();

    // State file: every family reads and writes its own keys.
    void loadFamilies(const nlohmann::json& state);
    void saveFamilies(nlohmann::json& state) const;
    // A family's control command; nullopt when no family knows it.
    std::optional<std::string> familyControl(const std::vector<std::string>& args);

    // Called when a family asks for the state to be kept.
    void onSaveRequest(std::function<void()> hook) { saveHook_ = std::move(hook); }

    // CardOutput
    void unsolicited(const std::string& bytes) override;
    void expectText(std::function<std::string(const std::string& text, bool cancelled)> onText) override;
    void saveState() override;
    void unsolicitedLater(int delayMs, std::function<std::string()> produce) override;

    static constexpr size_t kMaxLine = 4096;      // longer lines answer ERROR
    static constexpr size_t kMaxText = 64 * 1024; // text mode is cancelled beyond this

private:
    void commandLine(std::string line);
    std::string dispatch(std::string_view line);
    void emit(std::string bytes, int delayMs = 0, Emission::Pace pace = Emission::Pace::Normal);
    void emitFaulty(FaultKind kind, std::string reply, int delayMs = 0);
    std::string withInside(std::string reply, std::string_view command, bool toText);

    std::vector<std::unique_ptr<CommandFamily>> families_;
    CardContext card_;
    FaultRules faults_;
    std::vector<Emission> output_;
    std::string line_;
    bool lineOverflow_ = false;
    std::function<std::string(const std::string&, bool)> onText_;  // set while in text mode
    std::function<std::string(const std::string&, bool)> pendingText_;  // asked during a handle()
    std::string text_;
    std::string textCommand_;  // the command line that asked for the text
    std::optional<Inside> inside_;
    std::function<void()> saveHook_;
};

} // namespace korven::cardsim
