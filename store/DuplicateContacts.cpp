/*
 * Turns each phone book entry into a comparable contact, finds the pairs that are one person and
 * merges those pairs into groups. Contacts are first listed under keys made from their name and
 * number tails, and only contacts under a common key meet in samePerson. Matches go into a
 * union-find over indices, whose roots then become the groups. A contact has the same index as its
 * entry, so members need no translation.
 */
#include "store/DuplicateContacts.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <string>
#include <unordered_map>

#include "contracts/PhoneNumber.h"
#include "store/CaseFold.h"
#include "store/FixedText.h"

namespace korven::store {
namespace {

// The name as compared: case-folded, spaces at the ends dropped and runs of
// white space made one space.
std::u16string nameForComparing(std::u16string_view name) {
    // Leading spaces are skipped while spaced is still empty, and a run at the end leaves one
    // space for the pop below.
    std::u16string spaced;
    for (char16_t c : name) {
        const bool space = c == u' ' || c == u'\t' || c == u'\u3000' || c == u'\u00A0';
        if (space && (spaced.empty() || spaced.back() == u' ')) continue;
        spaced += space ? u' ' : c;
    }
    if (!spaced.empty() && spaced.back() == u' ') spaced.pop_back();
    return caseFolded(spaced);
}

struct Contact {
    std::u16string name;
    std::vector<PhoneNumber> numbers;  // each number once
};

Contact contactOf(const PhonebookEntry& e) {
    Contact c{nameForComparing(textOf(e.name)), {}};
    for (std::u16string_view written : {textOf(e.mobile), textOf(e.office), textOf(e.home), textOf(e.fax)}) {
        PhoneNumber n(written);
        if (n.empty()) continue;
        const bool known =
            std::any_of(c.numbers.begin(), c.numbers.end(), [&](const PhoneNumber& k) { return k.sameAs(n); });
        if (!known) c.numbers.push_back(std::move(n));
    }
    return c;
}

// Every number of a among b's.
bool numbersWithin(const Contact& a, const Contact& b) {
    // True when a has no numbers, so under equal names a contact without numbers matches. The
    // number rule in samePerson therefore checks for empty lists itself.
    return std::all_of(a.numbers.begin(), a.numbers.end(), [&](const PhoneNumber& n) {
        return std::any_of(b.numbers.begin(), b.numbers.end(), [&](const PhoneNumber& m) { return n.sameAs(m); });
    });
}

std::optional<DuplicateReason> samePerson(const Contact& a, const Contact& b) {
    const bool within = numbersWithin(a, b), contains = numbersWithin(b, a);
    if (!a.name.empty() && a.name == b.name && (within || contains)) return DuplicateReason::SameName;
    if (!a.numbers.empty() && !b.numbers.empty() && within && contains) return DuplicateReason::SameNumbers;
    return std::nullopt;
}

// Union-find in which the smaller index becomes the root, so a group's root is its first member.
// root also shortens the path it walks.
class Groups {
public:
    explicit Groups(std::size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), std::size_t(0)); }
    std::size_t root(std::size_t i) {
        while (parent_[i] != i) i = parent_[i] = parent_[parent_[i]];
        return i;
    }
    void join(std::size_t a, std::size_t b) {
        a = root(a);
        b = root(b);
        if (a != b) parent_[std::max(a, b)] = std::min(a, b);
    }

private:
    std::vector<std::size_t> parent_;
};

}  // namespace

std::vector<DuplicateGroup> findDuplicateContacts(std::span<const PhonebookEntry* const> entries) {
    std::vector<Contact> contacts;
    contacts.reserve(entries.size());
    for (const PhonebookEntry* e : entries) contacts.push_back(contactOf(*e));

    // Candidates share a name or the tail of a number; only they are compared.
    std::unordered_map<std::u16string, std::vector<std::size_t>> byKey;
    for (std::size_t i = 0; i < contacts.size(); ++i) {
        // The prefixes keep a name from meeting a number tail of the same characters.
        if (!contacts[i].name.empty()) byKey[u"n:" + contacts[i].name].push_back(i);
        for (const PhoneNumber& n : contacts[i].numbers) {
            // Two numbers of one contact can share a tail; as i only grows, checking the last
            // index lists it once. Numbers that are sameAs must have equal tails, or their pair
            // may never be compared.
            std::vector<std::size_t>& same = byKey[u"t:" + std::u16string(n.tail())];
            if (same.empty() || same.back() != i) same.push_back(i);
        }
    }
    Groups groups(contacts.size());
    // Matches chain: under one name, numbers {1} and {2} do not match each other, but both match
    // {1,2}, so all three become one group.
    for (const auto& [key, members] : byKey)
        for (std::size_t x = 0; x < members.size(); ++x)
            for (std::size_t y = x + 1; y < members.size(); ++y)
                if (groups.root(members[x]) != groups.root(members[y]) &&
                    samePerson(contacts[members[x]], contacts[members[y]]))
                    groups.join(members[x], members[y]);

    std::unordered_map<std::size_t, std::size_t> groupOfRoot;
    std::vector<DuplicateGroup> out;
    for (std::size_t i = 0; i < contacts.size(); ++i) {
        const std::size_t r = groups.root(i);
        // emplace keeps the slot of a root already seen, so groups stand in the order of their
        // first members.
        auto [at, fresh] = groupOfRoot.emplace(r, out.size());
        if (fresh) out.push_back({});
        out[at->second].members.push_back(i);
    }
    std::erase_if(out, [](const DuplicateGroup& g) { return g.members.size() < 2; });
    for (DuplicateGroup& g : out) {
        const std::u16string& name = contacts[g.members.front()].name;
        const bool oneName =
            std::all_of(g.members.begin(), g.members.end(), [&](std::size_t i) { return contacts[i].name == name; });
        g.reason = oneName && !name.empty() ? DuplicateReason::SameName : DuplicateReason::SameNumbers;
    }
    return out;
}

}  // namespace korven::store
