#pragma once
// The card's storages by the names korvenctl's --storage takes: the
// phonebook's locations, and the SIM slot the SMS library numbers them by.
#include <string>

#include "contracts/StorageLocation.h"

namespace korven::cli {

struct StorageName {
    const char* name;
    int location;
    int simSlot;  // 0: card memory
    unsigned title;  // string-table id of its name: "手机存储器", "SIM卡1", ...
};
inline constexpr StorageName kStorages[] = {
    {"me", kStoragePhoneMemory, 0, 61642}, {"sm1", kStorageSim1, 1, 61448}, {"sm2", kStorageSim2, 2, 61449},
    {"sm3", kStorageSim3, 3, 61995},       {"sm4", kStorageSim4, 4, 61997},
};

inline const StorageName* findStorage(const std::string& name) {
    for (const auto& s : kStorages)
        if (name == s.name) return &s;
    return nullptr;
}

}  // namespace korven::cli
