#pragma once
// The information document's download commands: the card's phonebook (with
// its groups), memos, groups and short messages into the store, through the
// phonebook and memo components and the group and SMS libraries. Progress,
// status texts, message boxes and view updates go through DownloadUi.
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "contracts/IMemo.h"
#include "contracts/IPhonebook.h"
#include "contracts/IGroups.h"
#include "link/exchange/ExchangeWatch.h"
#include "contracts/ISms.h"
#include "store/DownloadUi.h"
#include "store/StoreStrings.h"
#include "platform/work/CardRunner.h"
#include "platform/work/Task.h"

namespace korven::store {

class CInfoStore;

struct DownloadResult {
    bool ran = false;          // false: the card was not ready, nothing done
    bool cardLost = false;     // the card went away; the download stopped
    bool outOfMemory = false;
    bool stopped = false;      // ended early without its summary
    int added = 0;             // records added to the store
    std::u16string failures;   // storage names that failed, comma-separated
    // What failed, one line per download (a phonebook load's groups too),
    // shown once in the summary.
    std::u16string failureReport;
    bool allEmpty = false;     // every storage read held no record
    int unread = 0;            // records (or SIM storages) passed over because they could not be read
};

struct DownloadAllResult {
    DownloadResult groups, phonebook, memos, messages;
};

// Why a download did not bring everything, one text per part that failed
// ("phonebook: SIM卡1 failed"); empty when it is complete. A part that did
// not run (an earlier one stopped the download) counts as failed.
std::vector<std::string> incompleteParts(const DownloadAllResult& all, bool withMemos);

// The module objects the downloads use; the application owns them.
struct CardModules {
    ISms* sms = nullptr;
    IGroups* groups = nullptr;
    IPhonebook* phonebook = nullptr;
    IMemo* memo = nullptr;
    // Where their calls run: null runs them at once on the caller's thread.
    work::CardRunner* runner = nullptr;
};

class CardDownloads {
public:
    CardDownloads(CInfoStore& store, CardState& card, DownloadUi& ui, CardModules modules);

    // Each suspends while the card answers (see CardModules::runner); the
    // object must outlive the task.
    work::Task<DownloadResult> downloadPhonebook();  // command 32806
    work::Task<DownloadResult> downloadMemos();  // command 32807
    work::Task<DownloadResult> downloadGroups();  // command 32808
    work::Task<DownloadResult> downloadMessages();  // command 32785

    // Texts by string id in the selected language; unset, or an id it
    // lacks, gives the built-in Chinese text.
    void setTextLookup(StringLookup lookup) { texts_ = std::move(lookup); }
    // Quiet: a download that ends normally shows no completion message (a
    // reload inside a larger operation that reports for itself).
    void setQuiet(bool quiet) { quiet_ = quiet; }
    // Told the decoded records of each message storage once it is listed
    // (storage 0..4), on the caller's thread: the message archive keeps them.
    void setMessagesListed(std::function<void(std::span<const SmsRecord>, int storage)> listed) {
        listed_ = std::move(listed);
    }

    // Everything as one larger download: groups, phonebook, memos (when
    // asked) and messages, with one summary at the end.
    work::Task<DownloadAllResult> downloadAll(bool withMemos);

private:
    enum class Kind { Phonebook, Memos, Groups, Messages };

    work::Task<DownloadResult> run(Kind kind);
    work::Task<DownloadResult> body(Kind kind);
    // Moves the bar with the lines of a storage's read as they arrive (on
    // the card thread: the bar moves at home).
    atlink::ExchangeWatcher readingProgress(int entries);
    work::Task<DownloadResult> phonebookBody();
    work::Task<DownloadResult> memosBody();
    work::Task<DownloadResult> groupsBody();
    work::Task<DownloadResult> messagesBody();
    template <class F>
    auto card(F call) {
        return work::onCard(modules_.runner, std::move(call));
    }
    // Adds the failed storages' line to the result's report.
    void noteFailures(DownloadResult& result, const std::u16string& what);
    // The last status text: finished only when every storage came whole.
    void finalStatus(DownloadResult& result, unsigned doneId, std::u16string_view doneBuiltin,
                     const std::u16string& what);
    void summary(const DownloadResult& result);
    void refreshViews(int added, std::uint32_t kind);
    std::u16string text(unsigned id, std::u16string_view builtin) const;

    CInfoStore& store_;
    CardState& card_;
    DownloadUi& ui_;
    CardModules modules_;
    bool combined_ = false;  // part of a larger download: no summaries
    bool quiet_ = false;
    std::function<void(std::span<const SmsRecord>, int)> listed_;
    StringLookup texts_;
};

// Texts the downloads show.
inline constexpr char16_t kTextDownloadDone[] = u"下载完成！\n";
inline constexpr char16_t kTextNoRecords[] = u"手机中没有记录！";
inline constexpr char16_t kTextNoAnswer[] = u"数据设备无应答!\n请确认数据设备是否正常接入电脑!";
inline constexpr char16_t kTextSyncCaption[] = u"信息同步";
inline constexpr char16_t kTextSmsModeFailed[] = u"设置手机短信模式失败!";

} // namespace korven::store
