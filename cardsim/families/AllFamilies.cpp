/*
 * Builds the list of command families as new objects owned by the caller, with the order of asking
 * fixed by the order of the lines.
 */
#include "cardsim/families/AllFamilies.h"

// One include and one line below per family.
#include "cardsim/families/BasicFamily.h"
#include "cardsim/families/ClockFamily.h"
#include "cardsim/families/GroupsFamily.h"
#include "cardsim/families/MemoFamily.h"
#include "cardsim/families/PhonebookFamily.h"
#include "cardsim/families/SmsFamily.h"
#include "cardsim/families/UssdFamily.h"

namespace korven::cardsim {

std::vector<std::unique_ptr<CommandFamily>> makeFamilies() {
    std::vector<std::unique_ptr<CommandFamily>> families;
    // A family that returns nullopt from handle, as BasicFamily does for a command it does not
    // know, passes on the line; one that claims a broad prefix would hide it from families further
    // down.
    families.push_back(std::make_unique<BasicFamily>());
    families.push_back(std::make_unique<PhonebookFamily>());
    families.push_back(std::make_unique<GroupsFamily>());
    families.push_back(std::make_unique<MemoFamily>());
    families.push_back(std::make_unique<ClockFamily>());
    families.push_back(std::make_unique<SmsFamily>());
    families.push_back(std::make_unique<UssdFamily>());
    return families;
}

} // namespace korven::cardsim
