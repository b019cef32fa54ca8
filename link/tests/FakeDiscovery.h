/*
 * Replaces port discovery and logging in tests: a list source passes its fixed candidates in order
 * to the callback it is given, and a log keeps each line so that a test can later ask for an exact
 * match.
 */
#pragma once
// A source that lists fixed ports, and a log that keeps its lines.
#include <algorithm>
#include <string>
#include <vector>

#include "link/LogSink.h"
#include "link/PortSource.h"

namespace korven::link::test {

struct RecordingLog final : LogSink {
    std::vector<std::u16string> lines;
    void logLine(std::u16string_view text) override { lines.emplace_back(text); }
    bool has(std::u16string_view line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
};

class ListSource final : public PortSource {
public:
    ListSource(std::u16string name, std::vector<PortCandidate> ports) : name_(std::move(name)), ports_(std::move(ports)) {}
    std::u16string beginLine() const override { return name_ + u" begin."; }
    std::u16string endLine() const override { return name_ + u" end."; }
    void enumerate(const Insert& insert, const Report&) override {
        for (const auto& p : ports_) insert(p);
    }
    // Gives out the list itself, so a test can empty or replace it and have the next enumeration
    // see the change.
    std::vector<PortCandidate>& ports() { return ports_; }

private:
    std::u16string name_;
    std::vector<PortCandidate> ports_;
};

inline PortCandidate port(std::u16string name, std::u16string friendly, int type = kPortSerial,
                          std::u16string description = {}) {
    return {std::move(name), std::move(friendly), std::move(description), type};
}

} // namespace korven::link::test
