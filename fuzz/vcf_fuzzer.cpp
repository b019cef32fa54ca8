// The vCard reader on any file's bytes. Every contact it reads, written by
// us, reads back as the same contact.
#include <string_view>

#include "fuzz/FuzzInput.h"
#include "store/VCard.h"

using namespace korven::store;
using korven::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const VCardFile file = readVCards(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const VCardContact& contact : file.contacts) {
        const VCardFile again = readVCards(writeVCard(contact));
        require(again.refused.empty() && again.contacts.size() == 1, "a written contact reads");
        require(again.contacts.front() == contact, "a written contact reads back the same");
    }
    return 0;
}
