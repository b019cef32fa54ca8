// korvenctl groups list|add|rename|delete: the card's phonebook groups
// through the group library.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/CardSession.h"
#include "cli/Command.h"
#include "cli/console/Language.h"
#include "cli/console/VisibleText.h"
#include "cli/console/JsonOut.h"
#include "contracts/IGroups.h"
#include "grouplex/wire/MmiCodec.h"
#include "platform/CodePage.h"
#include "resources/CliStringIds.h"

namespace korven::cli {
namespace {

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

std::optional<int> groupId(const std::string& text) {
    char* end = nullptr;
    const long id = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end || id <= 0 || id > 0xFFFF) return std::nullopt;
    return static_cast<int>(id);
}

bool setName(GroupRecord& g, const std::string& utf8) {
    const std::u16string name = platform::fromUtf8(utf8);
    if (name.size() > 17) return false;
    mmi::setFieldText(g.name, name);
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

int run(const Invocation& inv) {
    const auto& a = inv.args;
    const std::string verb = a.empty() ? "" : a[0];
    const bool wellFormed = (verb == "list" && a.size() == 1) || (verb == "add" && a.size() == 2) ||
                            (verb == "rename" && a.size() == 3) || (verb == "delete" && a.size() == 2);
    if (!wellFormed) return fail(inv, "usage: groups list | add NAME | rename ID NAME | delete ID", kExitUsage);
    // A name is stored whole or refused, never with its bytes replaced.
    if ((verb == "add" || verb == "rename") && !isValidUtf8(a.back()))
        return fail(inv, textWith(resources::kCliNotUtf8, {"NAME"}));
    std::optional<int> id;
    if (verb == "rename" || verb == "delete") {
        id = groupId(a[1]);
        if (!id) return fail(inv, "ID must be a group id", kExitUsage);
    }
    CardSession session;
    if (!session.connect()) return fail(inv, session.error());
    IGroups& groups = *session.core().groups();
    std::vector<GroupRecord> list;
    int capacity = 0;
    if (!readGroups(groups, list, capacity)) return fail(inv, "reading the groups failed");

    if (verb == "list") {
        if (inv.json) {
            nlohmann::json rows = nlohmann::json::array();
            for (const auto& g : list) rows.push_back(groupJson(g));
            printJson(nlohmann::json({{"capacity", capacity}, {"groups", rows}}));
        } else {
            std::printf("groups: %zu of %d\n", list.size(), capacity);
            for (const auto& g : list)
                std::printf("  %3u  %s  (%u members)\n", g.id, visibleText(platform::toUtf8(mmi::fieldText(g.name))).c_str(),
                            g.memberCount);
        }
        return 0;
    }
    if (verb == "add") {
        if (static_cast<int>(list.size()) >= capacity) return fail(inv, "the card holds no more groups");
        GroupRecord g{};
        g.storage = kCardMemory;
        if (!setName(g, a[1])) return fail(inv, "a group name has at most 17 characters");
        if (!groups.addGroup(&g)) return fail(inv, "the card refused the group");
        done(inv, "added", g);
        return 0;
    }
    for (auto& g : list) {
        if (static_cast<int>(g.id) != *id) continue;
        if (verb == "rename") {
            if (!setName(g, a[2])) return fail(inv, "a group name has at most 17 characters");
            if (!groups.modifyGroup(&g)) return fail(inv, "the card refused the new name");
            done(inv, "renamed", g);
        } else {
            if (!groups.deleteGroup(&g)) return fail(inv, "the card refused to delete the group");
            done(inv, "deleted", g);
        }
        return 0;
    }
    return fail(inv, "no group " + a[1]);
}

const bool registered =
    registerCommand({"groups", run});

} // namespace
} // namespace korven::cli
