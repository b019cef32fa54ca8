#pragma once
#include <memory>
#include <vector>

#include "cardsim/CommandFamily.h"

namespace korven::cardsim {

// Every command family the card answers, in the order they are asked.
std::vector<std::unique_ptr<CommandFamily>> makeFamilies();

} // namespace korven::cardsim
