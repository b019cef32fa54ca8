/*
 * Feeds a progress line from start, step and end messages, and derives a task's label from a
 * status text. send() and post() act alike, both at once in the caller's thread, and messages of
 * other kinds are ignored. done_ carries the last step's count over to the end message.
 */
#include "cli/console/ProgressTarget.h"

#include "cli/console/Language.h"
#include "platform/Messages.h"
#include "resources/StringTable.h"

namespace korven::cli {

std::intptr_t ProgressTarget::send(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    post(message, wParam, lParam);
    return 0;
}

void ProgressTarget::post(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (message != platform::kMsgProgress) return;
    switch (wParam) {
    case platform::kProgressStart:
        done_ = 0;
        line_.start(label_, static_cast<long>(lParam), unit_);
        break;
    case platform::kProgressStep:
        done_ = static_cast<long>(lParam);
        line_.step(done_);
        break;
    case platform::kProgressEnd:
        // For bytes the last count becomes the total, so the line ends full even if the announced
        // size was different.
        if (unit_ == ProgressUnit::Bytes) line_.endAt(done_);
        else line_.end();
        break;
    }
}

DownloadLabel downloadLabel(std::u16string_view status) {
    // Ids of the string table whose built-in texts the downloads put into
    // their status lines: what is read, then where from.
    constexpr unsigned kWhat[] = {61660 /* 电话群组 */, 61651 /* 电话簿 */, 61447 /* 短消息 */, 61659 /* 日程表 */};
    constexpr unsigned kWhere[] = {61642 /* 手机存储器 */, 61448, 61449, 61995, 61997 /* SIM卡1..4 */};
    DownloadLabel label;
    // The search uses the built-in text, while the label gets the chosen language's. The first id
    // found wins, so the order of the array decides when a status holds several.
    for (unsigned id : kWhat) {
        if (status.find(resources::builtinString(id)) != std::u16string_view::npos) {
            label.text = text(id);
            break;
        }
    }
    for (unsigned id : kWhere) {
        if (status.find(resources::builtinString(id)) != std::u16string_view::npos) {
            label.text += (label.text.empty() ? "" : " ") + text(id);
            label.namesStorage = true;
            break;
        }
    }
    return label;
}

} // namespace korven::cli
