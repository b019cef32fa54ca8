// korvenctl phonebook list|add|delete: the card's phonebooks through the
// phonebook component, as the information window uses it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "cli/CardSession.h"
#include "cli/Command.h"
#include "cli/console/JsonOut.h"
#include "components/StorageLocation.h"
#include "components/bookwell/PhonebookComponent.h"
#include "grouplex/wire/MmiCodec.h"
#include "platform/CodePage.h"

namespace korven::cli {
namespace {

struct StorageName {
    const char* name;
    int location;
    int simSlot;  // 0: card memory
};
constexpr StorageName kStorages[] = {
    {"me", kStoragePhoneMemory, 0}, {"sm1", kStorageSim1, 1}, {"sm2", kStorageSim2, 2},
    {"sm3", kStorageSim3, 3},       {"sm4", kStorageSim4, 4},
};

const StorageName* findStorage(const std::string& name) {
    for (const auto& s : kStorages)
        if (name == s.name) return &s;
    return nullptr;
}

template <std::size_t N>
std::string field(const char16_t (&f)[N]) { return platform::toUtf8(mmi::fieldText(f)); }

nlohmann::json entryJson(const StorageName& s, const PhonebookEntry& e) {
    return {{"storage", s.name},     {"index", bookwell::slotOf(e).index}, {"name", field(e.name)},
            {"mobile", field(e.mobile)}, {"office", field(e.office)},     {"home", field(e.home)},
            {"fax", field(e.fax)},       {"email", field(e.email)},       {"group", e.groupId}};
}

int fail(const Invocation& inv, const std::string& why) {
    if (inv.json)
        printJson(nlohmann::json({{"ok", false}, {"error", why}}));
    else
        std::fprintf(stderr, "korvenctl phonebook: %s\n", why.c_str());
    return 1;
}

// Reads one storage with its entries; false when selecting or reading failed.
bool readStorage(IPhonebook& pb, const StorageName& s, std::vector<PhonebookEntry>& out, int& capacity) {
    int used = 0;
    if (!pb.selectStorage(s.location) || !pb.read(&used, &capacity, 1)) return false;
    for (int i = 0; i < used; ++i)
        if (const PhonebookEntry* e = pb.entryAt(i)) out.push_back(*e);
    return true;
}

int list(const Invocation& inv, CardSession& session, const ParsedArgs& args) {
    std::vector<const StorageName*> storages;
    if (auto it = args.options.find("--storage"); it != args.options.end()) {
        const StorageName* s = findStorage(it->second);
        if (!s) return fail(inv, "unknown storage " + it->second + " (me, sm1 .. sm4)");
        storages.push_back(s);
    } else {
        for (const auto& s : kStorages)
            if (s.simSlot == 0 || session.simAvailable(s.simSlot)) storages.push_back(&s);
    }
    IPhonebook& pb = *session.core().phonebook();
    nlohmann::json report = nlohmann::json::array();
    bool allRead = true;
    for (const StorageName* s : storages) {
        std::vector<PhonebookEntry> entries;
        int capacity = 0;
        const bool ok = readStorage(pb, *s, entries, capacity);
        allRead = allRead && ok;
        if (inv.json) {
            nlohmann::json rows = nlohmann::json::array();
            for (const auto& e : entries) rows.push_back(entryJson(*s, e));
            report.push_back({{"storage", s->name}, {"ok", ok}, {"capacity", capacity}, {"entries", rows}});
            continue;
        }
        if (!ok) {
            std::printf("%s: read failed\n", s->name);
            continue;
        }
        std::printf("%s: %zu of %d\n", s->name, entries.size(), capacity);
        for (const auto& e : entries) {
            std::printf("  %4d  %s  %s", bookwell::slotOf(e).index, field(e.name).c_str(), field(e.mobile).c_str());
            const std::pair<const char*, std::string> extra[] = {
                {"office", field(e.office)}, {"home", field(e.home)}, {"fax", field(e.fax)}, {"email", field(e.email)}};
            for (const auto& [label, value] : extra)
                if (!value.empty()) std::printf("  %s=%s", label, value.c_str());
            if (s->simSlot == 0) std::printf("  group=%u", e.groupId);
            std::printf("\n");
        }
    }
    if (inv.json) printJson(report);
    return allRead ? 0 : 1;
}

int add(const Invocation& inv, CardSession& session, const ParsedArgs& args) {
    auto storage = args.options.find("--storage");
    auto name = args.options.find("--name");
    if (storage == args.options.end() || name == args.options.end()) return fail(inv, "--storage and --name are needed");
    const StorageName* s = findStorage(storage->second);
    if (!s) return fail(inv, "unknown storage " + storage->second + " (me, sm1 .. sm4)");
    PhonebookEntry e{};
    e.location = static_cast<std::uint16_t>(s->location);
    const auto option = [&](const char* key) {
        auto it = args.options.find(key);
        return it == args.options.end() ? std::u16string() : platform::fromUtf8(it->second);
    };
    const bool fits = mmi::setFieldText(e.name, platform::fromUtf8(name->second)) &&
                      mmi::setFieldText(e.mobile, option("--mobile")) &&
                      mmi::setFieldText(e.office, option("--office")) && mmi::setFieldText(e.home, option("--home")) &&
                      mmi::setFieldText(e.fax, option("--fax")) && mmi::setFieldText(e.email, option("--email"));
    if (!fits) return fail(inv, "a field is longer than an entry holds");
    if (s->simSlot) {
        e.groupId = static_cast<std::uint32_t>(20 - s->simSlot);
    } else if (auto g = args.options.find("--group"); g != args.options.end()) {
        char* end = nullptr;
        const long id = std::strtol(g->second.c_str(), &end, 10);
        if (end == g->second.c_str() || *end || id < 0) return fail(inv, "--group needs a group id");
        e.groupId = static_cast<std::uint32_t>(id);
    }
    // As the program does before writing to the card.
    if (e.mobile[0] == 0 && e.home[0] == 0 && e.office[0] == 0) mmi::setFieldText(e.mobile, u"0");

    IPhonebook& pb = *session.core().phonebook();
    int used = 0, capacity = 0;
    if (!pb.selectStorage(s->location) || !pb.read(&used, &capacity, 0)) return fail(inv, "reading the storage failed");
    if (used >= capacity) return fail(inv, std::string(s->name) + " is full");
    if (!pb.addEntry(&e)) return fail(inv, "the card refused the entry");
    if (inv.json)
        printJson(nlohmann::json({{"ok", true}, {"entry", entryJson(*s, e)}}));
    else
        std::printf("added to %s at %d\n", s->name, bookwell::slotOf(e).index);
    return 0;
}

int remove(const Invocation& inv, CardSession& session, const ParsedArgs& args) {
    auto storage = args.options.find("--storage");
    if (storage == args.options.end() || args.words.size() != 2) return fail(inv, "usage: phonebook delete --storage S INDEX");
    const StorageName* s = findStorage(storage->second);
    if (!s) return fail(inv, "unknown storage " + storage->second + " (me, sm1 .. sm4)");
    char* end = nullptr;
    const long index = std::strtol(args.words[1].c_str(), &end, 10);
    if (end == args.words[1].c_str() || *end || index <= 0) return fail(inv, "INDEX must be a slot number");
    IPhonebook& pb = *session.core().phonebook();
    std::vector<PhonebookEntry> entries;
    int capacity = 0;
    if (!readStorage(pb, *s, entries, capacity)) return fail(inv, "reading the storage failed");
    for (auto& e : entries) {
        if (bookwell::slotOf(e).index != index) continue;
        if (!pb.deleteEntry(&e)) return fail(inv, "the card refused to delete");
        if (inv.json)
            printJson(nlohmann::json({{"ok", true}, {"deleted", entryJson(*s, e)}}));
        else
            std::printf("deleted %s %ld (%s)\n", s->name, index, field(e.name).c_str());
        return 0;
    }
    return fail(inv, "no entry at " + std::string(s->name) + " " + args.words[1]);
}

int run(const Invocation& inv) {
    std::string error;
    auto args = parseArgs(inv.args, {"--storage", "--name", "--mobile", "--office", "--home", "--fax", "--email", "--group"},
                          error);
    if (!args) return fail(inv, error);
    const std::string verb = args->words.empty() ? "" : args->words[0];
    if (verb != "list" && verb != "add" && verb != "delete")
        return fail(inv, "usage: phonebook list [--storage S] | add --storage S --name N [...] | delete --storage S INDEX");
    CardSession session;
    if (!session.connect()) return fail(inv, session.error());
    if (verb == "list") return list(inv, session, *args);
    if (verb == "add") return add(inv, session, *args);
    return remove(inv, session, *args);
}

const bool registered = registerCommand({"phonebook", run});

} // namespace
} // namespace korven::cli
