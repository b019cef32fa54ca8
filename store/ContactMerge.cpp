#include "store/ContactMerge.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "contracts/PhoneNumber.h"
#include "contracts/StorageLocation.h"
#include "store/CaseFold.h"
#include "store/FixedText.h"

namespace korven::store {
namespace {

bool onSim(const PhonebookEntry& e) { return korven::simSlotOf(e.location) != 0; }

std::array<char16_t (*)[40], 4> numberFields(PhonebookEntry& e) { return {&e.mobile, &e.office, &e.home, &e.fax}; }

std::array<std::u16string_view, 4> numbersOf(const PhonebookEntry& e) {
    return {textOf(e.mobile), textOf(e.office), textOf(e.home), textOf(e.fax)};
}

int numberCount(const PhonebookEntry& e) {
    const auto numbers = numbersOf(e);
    return int(std::count_if(numbers.begin(), numbers.end(), [](std::u16string_view n) { return !n.empty(); }));
}

bool holdsNumber(const PhonebookEntry& e, std::u16string_view number) {
    const auto numbers = numbersOf(e);
    return std::any_of(numbers.begin(), numbers.end(), [&](std::u16string_view n) { return sameNumber(n, number); });
}

// Puts number into its own kind's field (kind: 0 mobile, 1 office, 2 home,
// 3 fax) when that is empty, else the first empty one that may hold it;
// false when none is left (a SIM entry has the mobile field only).
bool placeNumber(PhonebookEntry& e, std::u16string_view number, std::size_t kind) {
    if (number.empty() || holdsNumber(e, number)) return true;
    const auto fields = numberFields(e);
    const std::size_t usable = onSim(e) ? 1u : fields.size();
    if (kind < usable && textOf(*fields[kind]).empty()) {
        setText(*fields[kind], number);
        return true;
    }
    for (std::size_t i = 0; i < usable; ++i) {
        if (!textOf(*fields[i]).empty()) continue;
        setText(*fields[i], number);
        return true;
    }
    return false;
}

bool placeEmail(PhonebookEntry& e, std::u16string_view email) {
    if (email.empty() || caseFolded(textOf(e.email)) == caseFolded(email)) return true;
    if (onSim(e) || !textOf(e.email).empty()) return false;
    setText(e.email, email);
    return true;
}

}  // namespace

ContactMergePlan planContactMerge(std::span<const PhonebookEntry* const> group) {
    ContactMergePlan plan;
    if (group.empty()) return plan;
    // The card's memory first: the phone keeps the person; then the
    // computer; a SIM last, it holds the least.
    const auto rank = [](const PhonebookEntry& e) { return e.location == kStoragePhoneMemory ? 0 : onSim(e) ? 2 : 1; };
    const auto better = [&](const PhonebookEntry& a, const PhonebookEntry& b) {
        if (rank(a) != rank(b)) return rank(a) < rank(b);
        return numberCount(a) > numberCount(b);
    };
    for (std::size_t i = 1; i < group.size(); ++i)
        if (better(*group[i], *group[plan.kept])) plan.kept = i;
    plan.merged = *group[plan.kept];
    for (std::size_t i = 0; i < group.size(); ++i) {
        if (i == plan.kept) continue;
        // Tried on a copy: an entry whose every number and e-mail finds room
        // goes; one that does not leaves the kept entry as it was.
        PhonebookEntry trial = plan.merged;
        bool fits = placeEmail(trial, textOf(group[i]->email));
        const auto numbers = numbersOf(*group[i]);
        for (std::size_t kind = 0; kind < numbers.size(); ++kind)
            fits = fits && placeNumber(trial, numbers[kind], kind);
        if (fits) {
            plan.merged = trial;
            plan.removed.push_back(i);
        } else {
            plan.left.push_back(i);
        }
    }
    return plan;
}

}  // namespace korven::store
