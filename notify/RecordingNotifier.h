#pragma once
// A notifier for the tests: keeps every notice and clicks one on request.
#include <vector>

#include "notify/Notifier.h"

namespace korven::notify {

class RecordingNotifier final : public INotifier {
public:
    std::vector<Notice> shown;
    void show(const Notice& notice) override { shown.push_back(notice); }
    void click(std::size_t i) { clicked(shown.at(i)); }
};

}  // namespace korven::notify
