#pragma once
// The one way korvenctl writes a JSON document: one line on standard output,
// after the progress line has ended. Strings that are not UTF-8 (file names
// on Linux are bytes) are written with their stray bytes as \xNN instead of
// making the JSON writer throw.
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "cli/console/VisibleText.h"

namespace korven::cli {

void endProgressBeforeResult();

template <typename Json>
void makeUtf8(Json& j) {
    if (j.is_string()) {
        auto& text = j.template get_ref<typename Json::string_t&>();
        if (!isValidUtf8(text)) text = utf8OrEscaped(text);
    } else if (j.is_array()) {
        for (auto& item : j) makeUtf8(item);
    } else if (j.is_object()) {
        Json fixed = Json::object();
        for (auto& [key, value] : j.items()) {
            makeUtf8(value);
            fixed[utf8OrEscaped(key)] = std::move(value);
        }
        j = std::move(fixed);
    }
}

template <typename Json>
std::string jsonLine(Json j) {
    makeUtf8(j);
    return j.dump() + "\n";
}

template <typename Json>
void printJson(const Json& j) {
    endProgressBeforeResult();
    std::fputs(jsonLine(j).c_str(), stdout);
    std::fflush(stdout);
}

} // namespace korven::cli
