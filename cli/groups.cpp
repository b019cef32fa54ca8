// korvenctl groups list|add|rename|delete: the card's phonebook groups
// through the group library.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/CardSession.h"
#include "cli/Handlers.h"
#include "cli/console/Language.h"
#include "cli/console/VisibleText.h"
#include "cli/console/JsonOut.h"
#include "contracts/IGroups.h"
#include "grouplex/wire/MmiCodec.h"
#include "platform/CodePage.h"
#include "resources/rows/cliArgsIds.h"
#include "resources/CliStringIds.h"

namespace korven::cli {
namespace {

// The storage each command here works on: readGroups selects it, and a new group's record carries
// it.
constexpr int kCardMemory = 2;

int fail(const Invocation& inv, const std::string& why, int code = kExitFailed) {
    if (inv.json)
        printJson(nlohmann::json({{"ok", false}, {"error", why}}));
    else
        std::fprintf(stderr, "korvenctl groups: %s\n", visibleText(why).c_str());
    return code;
}

nlohmann::json groupJson(const GroupRecord& g) {
    return {{"id", g.id}, {"name", platform::toUtf8(mmi::fieldText(g.name))}, {"members", g.memberCount},
            {"attribute", g.attribute}, {"wideName", g.wideName}};
}

// The storage has to be selected before read, which gives the count entryAt is then asked for. One
// missing entry fails the whole read, so no command works from a partial list.
bool readGroups(IGroups& groups, std::vector<GroupRecord>& out, int& capacity) {
    int count = 0;
    if (!groups.selectStorage(kCardMemory) || !groups.read(&count, &capacity)) return false;
    for (int i = 0; i < count; ++i) {
        const GroupRecord* g = groups.entryAt(i);
        if (!g) return false;
        out.push_back(*g);
    }
    return true;
}

// The limit is 17 UTF-16 units, so a character outside the basic plane uses two. It is tested
// before g is touched; a refused name leaves the record as it was.
bool setName(GroupRecord& g, const std::string& utf8) {
    const std::u16string name = platform::fromUtf8(utf8);
    if (name.size() > 17) return false;
    mmi::setFieldText(g.name, name);
    // A rename reuses the record read from the card, so the old flag is cleared first. Then any
    // unit above 0xFF sets it: é (0xE9) leaves 0, 中 (0x4E2D) gives 1.
    g.wideName = 0;
    for (char16_t c : name) g.wideName |= c > 0xFF ? 1u : 0u;
    return true;
}

void done(const Invocation& inv, const char* what, const GroupRecord& g) {
    if (inv.json)
        printJson(nlohmann::json({{"ok", true}, {what, groupJson(g)}}));
    else
        std::printf("%s group %u (%s)\n", what, g.id, visibleText(platform::toUtf8(mmi::fieldText(g.name))).c_str());
}

// The card's groups, read once the card answered; nullptr after saying why not.
struct CardGroups {
    // groups is obtained from this session's core, so the two are kept together for as long as a
    // command runs.
    CardSession session;
    IGroups* groups = nullptr;
    std::vector<GroupRecord> list;
    int capacity = 0;
};

// The callers take any nonzero result as the exit code to return, so kExitDone has to be zero. A
// failure has already been printed by then.
int openGroups(const Invocation& inv, CardGroups& card) {
    if (!card.session.connect()) return fail(inv, card.session.error());
    card.groups = card.session.core().groups();
    if (!readGroups(*card.groups, card.list, card.capacity)) return fail(inv, text(resources::kCliGroupsNotRead));
    return kExitDone;
}

// A name is stored whole or refused, never with its bytes replaced.
bool nameIsText(const Invocation& inv) { return isValidUtf8(inv.args.back()); }

// The pointer goes into card.list, so it holds only while the list is neither resized nor
// destroyed. The ids compared are the card's, not positions in the list.
GroupRecord* findGroup(CardGroups& card, const std::string& id) {
    for (auto& g : card.list)
        if (static_cast<long>(g.id) == std::strtol(id.c_str(), nullptr, 10)) return &g;
    return nullptr;
}

} // namespace

int runGroupsList(const Invocation& inv) {
    CardGroups card;
    if (const int failed = openGroups(inv, card)) return failed;
    if (inv.json) {
        nlohmann::json rows = nlohmann::json::array();
        for (const auto& g : card.list) rows.push_back(groupJson(g));
        printJson(nlohmann::json({{"capacity", card.capacity}, {"groups", rows}}));
    } else {
        std::printf("groups: %zu of %d\n", card.list.size(), card.capacity);
        for (const auto& g : card.list)
            std::printf("  %3u  %s  (%u members)\n", g.id,
                        visibleText(platform::toUtf8(mmi::fieldText(g.name))).c_str(), g.memberCount);
    }
    return 0;
}

int runGroupsAdd(const Invocation& inv) {
    // Checked before openGroups, so a name that cannot be stored is refused without connecting to
    // the card.
    if (!nameIsText(inv)) return fail(inv, textWith(resources::kCliNotUtf8, {"NAME"}));
    CardGroups card;
    if (const int failed = openGroups(inv, card)) return failed;
    // With 10 groups and a capacity of 10 the add stops here, and addGroup is not called.
    if (static_cast<int>(card.list.size()) >= card.capacity) return fail(inv, text(resources::kCliGroupsFull));
    GroupRecord g{};
    g.storage = kCardMemory;
    if (!setName(g, inv.args[0])) return fail(inv, text(resources::kCliGroupNameTooLong));
    if (!card.groups->addGroup(&g)) return fail(inv, text(resources::kCliGroupRefused));
    // addGroup was given the record's address, so this prints the record as it stands after the
    // call.
    done(inv, "added", g);
    return 0;
}

int runGroupsRename(const Invocation& inv) {
    if (!nameIsText(inv)) return fail(inv, textWith(resources::kCliNotUtf8, {"NAME"}));
    CardGroups card;
    if (const int failed = openGroups(inv, card)) return failed;
    GroupRecord* g = findGroup(card, inv.args[0]);
    if (!g) return fail(inv, textWith(resources::kCliNoGroup, {inv.args[0]}));
    // This changes only the copy in card.list; the card is asked to change by modifyGroup below.
    if (!setName(*g, inv.args[1])) return fail(inv, text(resources::kCliGroupNameTooLong));
    if (!card.groups->modifyGroup(g)) return fail(inv, text(resources::kCliGroupNameRefused));
    done(inv, "renamed", *g);
    return 0;
}

int runGroupsDelete(const Invocation& inv) {
    CardGroups card;
    if (const int failed = openGroups(inv, card)) return failed;
    GroupRecord* g = findGroup(card, inv.args[0]);
    if (!g) return fail(inv, textWith(resources::kCliNoGroup, {inv.args[0]}));
    if (!card.groups->deleteGroup(g)) return fail(inv, text(resources::kCliGroupDeleteRefused));
    // The record in card.list outlives the delete, so it can still be reported.
    done(inv, "deleted", *g);
    return 0;
}

} // namespace korven::cli
