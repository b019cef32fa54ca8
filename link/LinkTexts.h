#pragma once
// The connection's user-visible texts, status panes, colours and icons.
#include <cstdint>
#include <functional>
#include <string>

namespace korven::link {

// String ids of the texts below in the program's string table, so the
// language libraries can supply them.
enum LinkTextId : unsigned {
    kIdNoDevice = 61647,
    kIdDeviceNoAnswer = 61655,
    kIdConnected = 62001,
    kIdDeviceNotFound = 62002,
    kIdMuxDriverMissing = 62003,
    kIdConnectFailed = 62004,
};
// id -> text in the user's language; empty when the id is unknown.
using TextLookup = std::function<std::u16string(unsigned id)>;

inline constexpr char16_t kTextDeviceNotFound[] = u"请确认设备是否已经正常接入电脑！";
inline constexpr char16_t kTextMuxDriverMissing[] = u"请确认MUX驱动是否正常安装！";
inline constexpr char16_t kTextConnectFailed[] = u"连接失败！请确认手机已插SIM卡？";
inline constexpr char16_t kTextNoDevice[] = u"未连接设备";
inline constexpr char16_t kTextConnected[] = u"已连接设备";
inline constexpr char16_t kTextDeviceNoAnswer[] = u"数据设备无应答!\n请确认数据设备是否正常接入电脑!";

// Status panes of the main frame.
inline constexpr int kPaneMessage = 1;
inline constexpr int kPaneConnection = 5;

// Colours as 0x00BBGGRR; 0 is the pane's default colour.
constexpr std::uint32_t rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return std::uint32_t(r) | (std::uint32_t(g) << 8) | (std::uint32_t(b) << 16);
}
inline constexpr std::uint32_t kColourDefault = 0;
inline constexpr std::uint32_t kColourDisconnected = rgb(240, 0, 0);
inline constexpr std::uint32_t kColourConnected = rgb(0, 160, 0);

// Tray icons.
inline constexpr int kIconNoDevice = 128;
inline constexpr int kIconConnected = 158;

} // namespace korven::link
