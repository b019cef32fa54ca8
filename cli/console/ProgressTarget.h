#pragma once
// Stands in for the information frame that receives the libraries' progress
// (message 1627): start, step and end go to korvenctl's progress line under
// the label of what is being read. A byte count's total is only the room the
// reader made, so at the end the line shows what arrived as the whole. The console has no window to queue
// messages for, so a post is drawn at once, on the caller's thread.
#include <string>

#include "cli/console/ProgressLine.h"
#include "platform/MessageTarget.h"

namespace korven::cli {

class ProgressTarget final : public platform::MessageTarget {
public:
    explicit ProgressTarget(ProgressLine& line, ProgressUnit unit) : line_(line), unit_(unit) {}
    void setLabel(std::string label) { label_ = std::move(label); }
    const std::string& label() const { return label_; }

    std::intptr_t send(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;
    void post(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;

private:
    ProgressLine& line_;
    ProgressUnit unit_;
    std::string label_;
    long done_ = 0;
};

// The label of a download from the status text the store's downloads show
// ("正在下载SIM卡1中的电话簿..." -> "Phonebook SIM1" in English): what is read
// and from which storage, in korvenctl's language. Empty when the text names
// neither.
struct DownloadLabel {
    std::string text;
    bool namesStorage = false;  // a storage is read whole before any count is known
};
DownloadLabel downloadLabel(std::u16string_view statusText);

} // namespace korven::cli
