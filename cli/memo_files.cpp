// korvenctl memo export / import: memos to and from vCalendar files. The
// "memo" command (cli/memo.cpp) hands these two sub-commands over.
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/MemoFiles.h"
#include "cli/StoreSession.h"
#include "cli/console/JsonOut.h"
#include "cli/console/Language.h"
#include "cli/console/ProgressLine.h"
#include "cli/console/VisibleText.h"
#include "platform/CodePage.h"
#include "resources/CliStringIds.h"
#include "store/CardDownloads.h"
#include "store/FixedText.h"
#include "store/InfoStore.h"
#include "store/MemoExchange.h"
#include "store/MessageStoreFile.h"

namespace korven::cli {
namespace {

std::string utf8(std::u16string_view s) { return platform::toUtf8(s); }

std::string stamp(const store::CalendarTime& t) {
    char b[32];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
    return b;
}

int usage(const char* text) {
    std::fprintf(stderr, "usage: korvenctl [--json] memo %s\n", text);
    return 2;
}

int failure(bool json, const std::string& what) {
    endProgressBeforeResult();
    if (json)
        printJson(nlohmann::json({{"ok", false}, {"error", what}}));
    else
        std::fprintf(stderr, "korvenctl memo: %s\n", visibleText(what).c_str());
    return 1;
}

} // namespace

int runMemoExport(const Invocation& inv) {
    std::string folder, from;
    for (std::size_t i = 0; i < inv.args.size(); ++i) {
        if (inv.args[i] == "--from" && i + 1 < inv.args.size())
            from = inv.args[++i];
        else if (folder.empty())
            folder = inv.args[i];
        else
            return usage("export DIR [--from FILE.msf]");
    }
    if (folder.empty()) return usage("export DIR [--from FILE.msf]");

    store::CInfoStore infoStore;
    std::unique_ptr<StoreSession> session;
    if (!from.empty()) {
        store::FileResult read = store::readMessageStore(&infoStore, from);
        if (!read.ok)
            return failure(inv.json, from + ": " + (read.message.empty() ? "the file ends inside a record" : utf8(read.message)));
    } else {
        session = std::make_unique<StoreSession>(inv.json);
        if (std::string why = session->open(); !why.empty()) return failure(inv.json, why);
        store::CardDownloads downloads(infoStore, session->card(), session->ui(), session->modules());
        store::DownloadResult r = downloads.downloadMemos();
        if (!r.ran) return failure(inv.json, "the card is not ready");
        if (!r.failures.empty() || r.cardLost) return failure(inv.json, "reading the card's memos failed");
    }

    nlohmann::json files = nlohmann::json::array();
    bool ok = true;
    progressLine().start(text(resources::kCliExport), infoStore.memoCount());
    for (int i = 0; i < infoStore.memoCount(); ++i) {
        const MemoEntry& memo = *infoStore.memo(i);
        const std::filesystem::path path = store::exportFileName(folder, memo, i + 1);
        store::FileResult written = store::eventFromMemo(memo).write(path);
        ok = ok && written.ok;
        nlohmann::json row = {{"file", path.string()}, {"title", utf8(store::textOf(memo.title))}, {"ok", written.ok}};
        if (!written.ok) row["error"] = utf8(written.message);
        files.push_back(row);
        progressLine().step(i + 1);
    }
    progressLine().end();
    endProgressBeforeResult();
    if (inv.json) {
        printJson(nlohmann::json({{"ok", ok}, {"files", files}}));
        return ok ? 0 : 1;
    }
    for (const auto& row : files) {
        const std::string path = visibleText(row["file"].get<std::string>());
        if (row["ok"].get<bool>())
            std::printf("%s\n", path.c_str());
        else
            std::fprintf(stderr, "%s: %s\n", path.c_str(), visibleText(row["error"].get<std::string>()).c_str());
    }
    return ok ? 0 : 1;
}

int runMemoImport(const Invocation& inv) {
    if (inv.args.empty()) return usage("import FILE.vcs...");
    nlohmann::json memos = nlohmann::json::array();
    std::vector<std::u16string> failed;
    nlohmann::json failures = nlohmann::json::array();
    progressLine().start(text(resources::kCliImport), static_cast<long>(inv.args.size()));
    for (const std::string& file : inv.args) {
        progressLine().step(static_cast<long>(memos.size() + failures.size()));
        store::VCalendarEvent event;
        store::FileResult read = event.read(file);
        if (!read.ok) {
            // The failure text names each file by its full path.
            std::error_code ec;
            std::filesystem::path full = std::filesystem::absolute(file, ec);
            failed.push_back(platform::fromUtf8(ec ? file : full.string()));
            failures.push_back({{"file", file}, {"error", utf8(read.message)}});
            continue;
        }
        const MemoEntry memo = store::memoFromEvent(event);
        memos.push_back({{"file", file},
                         {"title", utf8(store::textOf(memo.title))},
                         {"alarm", stamp(event.start)},
                         {"start", stamp(event.start)},
                         {"end", stamp(event.end)},
                         {"wideText", memo.wideText}});
    }
    progressLine().step(static_cast<long>(inv.args.size()));
    progressLine().end();
    endProgressBeforeResult();
    if (!inv.json)
        for (const auto& m : memos)
            std::printf("%s  %s .. %s  %s\n", visibleText(m["file"].get<std::string>()).c_str(),
                        m["start"].get<std::string>().c_str(), m["end"].get<std::string>().c_str(),
                        visibleText(m["title"].get<std::string>()).c_str());
    const std::string failureText = failed.empty() ? std::string() : utf8(store::importFailureText(failed));
    if (inv.json) {
        nlohmann::json report = {{"ok", failed.empty()}, {"memos", memos}, {"failures", failures}};
        if (!failed.empty()) report["message"] = failureText;
        printJson(report);
    } else if (!failed.empty()) {
        std::fprintf(stderr, "%s", visibleLines(failureText).c_str());
    }
    return failed.empty() ? 0 : 1;
}

} // namespace korven::cli
