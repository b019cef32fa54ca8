#pragma once
// The memo object behind CreateMemo: the card's memos through AT##MMI80..83
// (docs/card-protocol.md) and the card's clock through AT+CCLK?.
#include <array>
#include <optional>
#include <vector>

#include "contracts/IMemo.h"
#include "grouplex/wire/CardChannel.h"
#include "grouplex/wire/ModuleLog.h"
#include "grouplex/wire/MemoRecord.h"

namespace korven::notara {

MemoEntry memoFromCard(const mmi::CardMemo& memo);
// nullopt when the title does not fit the card's record.
std::optional<mmi::CardMemo> cardFromMemo(const MemoEntry& memo);
// The card's index of a memo that came from it (0: none), kept in the
// memo's component bytes.
int cardIndexOf(const MemoEntry& memo);
void setCardIndex(MemoEntry& memo, int index);

// The six values of cardClock from a "+CCLK:" line.
std::optional<std::array<int, 6>> parseCclkLine(std::string_view line);

class MemoComponent final : public IMemo {
public:
    explicit MemoComponent(int idleTimeoutMs = mmi::CardChannel::kDefaultIdleTimeoutMs) : channel_(idleTimeoutMs) {}

    int setLogFile(const char16_t* path) override;
    int closeLog() override;
    int setPort(IPort* port) override;
    int unusedSlot4() override { return 0; }
    int selectStorage(int location) override;
    int read(int* count, int* capacity) override;
    int unusedSlot7() override { return 0; }
    int setOption(int option, int* value) override;
    const MemoEntry* entryAt(int index) override;
    int addEntry(MemoEntry* memo) override;
    int modifyEntry(MemoEntry* memo) override;
    int deleteEntry(MemoEntry* memo) override;
    const int* cardClock() override;
    int unusedSlot14() override { return 0; }
    void release() override { delete this; }

private:
    ~MemoComponent() = default;
    bool send(const std::string& command, mmi::Reply* reply = nullptr,
              std::size_t maxReply = mmi::CardChannel::kDefaultMaxReply,
              int maxLines = mmi::CardChannel::kDefaultMaxLines);
    std::optional<int> writeMemo(const MemoEntry& memo, int index);
    void fail(const std::string& what);

    mmi::CardChannel channel_;
    mmi::ModuleLog log_;
    std::vector<MemoEntry> memos_;
    std::array<int, 6> clock_{};
};

} // namespace korven::notara
