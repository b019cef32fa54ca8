#pragma once
// The card's radio and registration state, kept as ten texts and two flags,
// and what that state shows on the main window: operator and radio type,
// signal icon, roaming, the one-time SIM-unusable message, and whether
// information synchronisation may be used.
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "status/HintText.h"
#include "status/StatusFrame.h"
#include "status/StatusStrings.h"

namespace korven::status {

struct StatusTexts {
    std::u16string signal;
    std::u16string networkType;
    std::u16string operatorName;
    std::u16string serialNumber;
    std::u16string serviceStatus;
    std::u16string serviceDomain;
    std::u16string roaming;
    std::u16string systemMode;
    std::u16string simState;
    std::u16string cellInfo;
};

// The hidden form's field of each text, in the order above.
struct StatusField {
    int fieldId;
    const char* name;
    std::u16string StatusTexts::*text;
};
extern const std::array<StatusField, 10> kStatusFields;

// Radio types of the operator pane.
enum RadioType : int { RadioGsm = 0, RadioTdScdma = 1, RadioWcdma = 2, RadioOther = 3 };

// "中国移动" for an operator code holding 46000 or 46007, "中国联通" for 46001,
// else empty.
std::u16string operatorName(std::u16string_view numeric, const StringLookup& strings);
// Pane 3: the operator text followed by the radio type's suffix.
std::u16string operatorPaneText(std::u16string_view operatorText, int radioType, const StringLookup& strings);

class StatusModel {
public:
    explicit StatusModel(IStatusFrame& frame, StringLookup strings = builtInStatusText);

    // The main document's update: acts on the signal, operator and
    // registration hints and ignores every other hint.
    void onUpdate(unsigned hint, const HintText* data);
    // Texts holding "^SYSINFO", "^MODE", "+SIND" or a serial number.
    void onStatusNotification(std::string_view text);
    // Device lost: forget the radio state (serial number and cell stay).
    void clearStatus();

    const StatusTexts& texts() const { return m_texts; }
    int gsmMode() const { return m_gsmMode; }
    int lastSimState() const { return m_lastSimState; }

    // The frame's SIM-state-announced flag: set when the unusable SIM was
    // announced, cleared by a valid SIM and after device loss.
    bool simStateAnnounced() const { return m_simStateAnnounced; }
    void clearSimStateAnnounced() { m_simStateAnnounced = false; }

    // Called after every change, where the window copies the texts.
    void setRedisplay(std::function<void()> redisplay) { m_redisplay = std::move(redisplay); }

private:
    void applySignalQuality(std::u16string_view text);
    void applyOperator(std::u16string_view text);
    void applyRegistration(std::u16string_view text);
    void applySystemInfo(std::u16string_view text);
    void applyIndication(std::u16string_view text);
    void setSystemModeText(int mode);
    void setSimStateFromSysinfo(int state);
    void checkSimUnusable(int newState);
    void setOperatorPane(int radioType);
    void redisplay();

    IStatusFrame& m_frame;
    StringLookup m_strings;
    StatusTexts m_texts;
    int m_gsmMode = 0;
    int m_lastSimState = -1;
    bool m_simStateAnnounced = false;
    int m_radioType = -1;  // last radio type shown in pane 3, -1 before any
    std::function<void()> m_redisplay;
};

// The main window's reset when the connection ends: clears the model and,
// with report, pane 1 and 3 (and the signal icon without a second port).
void resetAfterDeviceLoss(StatusModel& model, IStatusFrame& frame, bool report, bool useMux);

} // namespace korven::status
