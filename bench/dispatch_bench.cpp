// A storm of 10,000 unsolicited chunks through the dispatcher and the
// status model, as the main window receives them: chunks per second.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "dispatch/UnsolicitedDispatcher.h"
#include "status/StatusModel.h"

namespace {

using namespace korven;

// Counts what the window would draw, so nothing is optimised away.
class CountingFrame final : public dispatch::IDispatchFrame {
public:
    status::StatusModel* model = nullptr;
    long calls = 0;
    int tray = 158;
    void setPaneText(int, std::u16string_view text, status::Colour) override { calls += 1 + long(text.size()); }
    void setSignalIcon(int icon) override { calls += icon; }
    void setSyncEnabled(int enabled) override { calls += enabled; }
    int trayIcon() override { return tray; }
    void setTrayIcon(int icon) override { tray = icon; }
    void startTimer(unsigned, int) override { ++calls; }
    void killTimer(unsigned) override { ++calls; }
    void messageBox(std::u16string_view) override { ++calls; }
    bool infoWindowExists() override { return false; }
    bool infoWindowHidden() override { return false; }
    void sendCommand(unsigned) override { ++calls; }
    void sendInfoWindowCommand(unsigned) override { ++calls; }
    void updateAllViews(unsigned hint, const status::HintText& text) override { model->onUpdate(hint, &text); }
};

// What a card sends while it registers, measures and rings.
const std::array<std::string, 10> kChunks = {
    "\r\n^SYSINFO:2,3,0,15,1\r\n",
    "\r\n+CSQ: 150,99\r\n",
    "\r\n+CREG: 1,\"00C3\",\"0010\",2\r\n",
    "\r\n+COPS: 0,2,\"46000\",2\r\n\r\nOK\r\n",
    "\r\n^MODE:15,8\r\n",
    "\r\nRING\r\n\r\n+CLIP: \"13800138000\",129\r\n",
    "\r\nNO CARRIER\r\n",
    "\r\n+SIND: 11\r\n",
    "\r\n^SYSINFO:2,3,0,3,1,0,2\r\n\r\n+CSQ: 20,99\r\n",
    "\r\n+CMTI: \"SM\",3\r\n",
};

void BM_DispatchStorm(benchmark::State& state) {
    CountingFrame frame;
    status::StatusModel model(frame);
    frame.model = &model;
    dispatch::UnsolicitedDispatcher dispatcher(frame, &model, nullptr, [] { return 0; });
    constexpr int kStorm = 10000;
    for (auto _ : state) {
        for (int i = 0; i < kStorm; ++i) {
            const std::string& chunk = kChunks[static_cast<std::size_t>(i) % kChunks.size()];
            dispatcher.onPortData(chunk.data(), chunk.size());
        }
        benchmark::DoNotOptimize(frame.calls);
    }
    state.SetItemsProcessed(state.iterations() * kStorm);
    state.SetLabel("items = chunks");
}
BENCHMARK(BM_DispatchStorm)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
