#pragma once
// The sender's name from the information store's phonebook, when the store
// is open and one of an entry's numbers is the sender's.
#include <functional>

#include "notify/NoticeText.h"

namespace korven::store {
class CInfoStore;
}

namespace korven::notify {

// store: asked at each lookup; null while the information window is closed.
NameLookup phonebookNames(std::function<const store::CInfoStore*()> store);

}  // namespace korven::notify
