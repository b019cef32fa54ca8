/*
 * Converts between phonebook entries and vCard contacts. contactFromEntry copies the filled
 * fields. entryFromContact checks the name, places the numbers in two passes, then handles e-mail
 * and group, noting in the plan's leftOut list what finds no place. Only a name that is too long
 * stops it early and leaves the plan not storable; other losses still give an entry to store.
 */
#include "store/VCardPhonebook.h"

#include <vector>

#include "grouplex/wire/ContactRecord.h"
#include "store/FixedText.h"

namespace korven::store {
namespace {

template <std::size_t N>
void addNumber(VCardContact& c, NumberKind kind, const char16_t (&field)[N]) {
    const std::u16string_view number = textOf(field);
    // The preferred flag is false and typed keeps its default of true, since the field itself
    // tells the kind; writeVCard therefore writes a TYPE.
    if (!number.empty()) c.numbers.push_back({kind, std::u16string(number), false});
}

}  // namespace

VCardContact contactFromEntry(const PhonebookEntry& entry, std::u16string_view groupName) {
    VCardContact c;
    c.name = textOf(entry.name);
    addNumber(c, NumberKind::Mobile, entry.mobile);
    addNumber(c, NumberKind::Office, entry.office);
    addNumber(c, NumberKind::Home, entry.home);
    addNumber(c, NumberKind::Fax, entry.fax);
    if (const std::u16string_view email = textOf(entry.email); !email.empty()) c.emails.emplace_back(email);
    if (!groupName.empty()) c.categories.emplace_back(groupName);
    return c;
}

EntryPlan entryFromContact(const VCardContact& contact, std::uint16_t location, const EntryCapacity& capacity,
                           std::uint32_t simGroup, const GroupByName& groupByName) {
    EntryPlan plan;
    PhonebookEntry& e = plan.entry;
    e.location = location;
    // One place of the field is kept for the terminating zero. A longer name is refused whole:
    // with room for 14, a name of 15 is not stored.
    const std::size_t nameRoom = std::min(capacity.nameLength, std::size(e.name) - 1);
    if (contact.name.size() > nameRoom) {
        plan.leftOut.push_back({LeftOut::NameTooLong, contact.name});
        return plan;
    }
    setText(e.name, contact.name);

    // The mobile field's size stands for all four number fields, so none of them may be smaller.
    const std::size_t numberRoom = std::min(capacity.numberLength, std::size(e.mobile) - 1);
    bool haveNumber = false;
    // Numbers of a named kind take their own field first; an untyped one,
    // or a second of a kind, then takes a free field rather than being
    // dropped while the entry has room.
    std::vector<const VCardNumber*> order;
    // On a SIM all numbers stay in the contact's order, so the preferred one is first in line for
    // the single place.
    for (const VCardNumber& n : contact.numbers)
        if (n.typed || capacity.sim) order.push_back(&n);
    for (const VCardNumber& n : contact.numbers)
        if (!n.typed && !capacity.sim) order.push_back(&n);
    std::vector<const VCardNumber*> overflow;
    for (const VCardNumber* np : order) {
        const VCardNumber& n = *np;
        // Unusable numbers are sorted out before a field is chosen, so they never take the place
        // of a later good one.
        if (!mmi::isDialString(n.number)) {
            plan.leftOut.push_back({LeftOut::NumberNotDialable, n.number});
            continue;
        }
        if (n.number.size() > numberRoom) {
            plan.leftOut.push_back({LeftOut::NumberTooLong, n.number});
            continue;
        }
        char16_t* slot = nullptr;
        switch (n.kind) {
        case NumberKind::Mobile: slot = e.mobile; break;
        case NumberKind::Office: slot = e.office; break;
        case NumberKind::Home: slot = e.home; break;
        case NumberKind::Fax: slot = e.fax; break;
        }
        // A SIM keeps its one number as the mobile number, whatever its kind.
        if (capacity.sim) slot = e.mobile;
        // Checked before the occupied-field test, so a SIM's extra numbers are listed at once and
        // never reach the overflow pass.
        if (capacity.sim && haveNumber) {
            plan.leftOut.push_back({LeftOut::ExtraNumber, n.number});
            continue;
        }
        // The entry starts zeroed, so a first character of zero means the field is free.
        if (slot[0] != u'\0') {
            // A second fax number is no voice number: it goes no further.
            if (n.kind == NumberKind::Fax) plan.leftOut.push_back({LeftOut::ExtraNumber, n.number});
            else overflow.push_back(&n);
            continue;
        }
        // No terminator is copied; the zeroed field and the place kept by numberRoom provide it.
        std::copy(n.number.begin(), n.number.end(), slot);
        haveNumber = true;
    }
    // Runs after every number has tried its own field, so none is pushed out of it. Two mobile
    // numbers and an office number fill mobile and office, and the second mobile lands in home.
    // The fax field is not offered.
    for (const VCardNumber* n : overflow) {
        char16_t* free = nullptr;
        for (char16_t* slot : {e.mobile, e.office, e.home})
            if (!free && slot[0] == u'\0') free = slot;
        if (!free) {
            plan.leftOut.push_back({LeftOut::ExtraNumber, n->number});
            continue;
        }
        std::copy(n->number.begin(), n->number.end(), free);
    }

    // Only the first address is tried, which is the preferred one when the contact came from a
    // card.
    for (std::size_t i = 0; i < contact.emails.size(); ++i) {
        const std::u16string& email = contact.emails[i];
        if (capacity.sim || i > 0) plan.leftOut.push_back({LeftOut::Email, email});
        else if (email.size() >= std::size(e.email)) plan.leftOut.push_back({LeftOut::EmailTooLong, email});
        else setText(e.email, email);
    }

    if (capacity.sim) {
        e.groupId = simGroup;
        for (const std::u16string& category : contact.categories)
            plan.leftOut.push_back({LeftOut::ExtraGroup, category});
    } else {
        bool grouped = false;
        for (const std::u16string& category : contact.categories) {
            // Without a lookup function every category counts as unknown; calling an empty
            // std::function would throw. The first category that names a group wins, and unknown
            // ones before it do not use up the place.
            const std::optional<std::uint32_t> id = groupByName ? groupByName(category) : std::nullopt;
            if (!id) {
                plan.leftOut.push_back({LeftOut::UnknownGroup, category});
            } else if (grouped) {
                plan.leftOut.push_back({LeftOut::ExtraGroup, category});
            } else {
                e.groupId = *id;
                grouped = true;
            }
        }
    }
    // Set even when items were left out, so callers must look at leftOut to learn of losses.
    plan.storable = true;
    return plan;
}

}  // namespace korven::store
