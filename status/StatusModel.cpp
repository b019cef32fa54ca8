/*
 * Turns replies and notifications from the card into display texts and into changes of the status
 * bar, signal icon and synchronisation flag. Text comes in through onUpdate(), where the hint
 * picks one handler, or through onStatusNotification(), which tries several kinds on the same
 * text. Handlers find their line, have it parsed, look the codes up in the tables below and store
 * the result in m_texts; redisplay() then lets the view refresh. Radio type, GSM mode and last SIM
 * state outlive a message, so one reply can change how a later one is shown.
 */
#include "status/StatusModel.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/CodePage.h"
#include "status/StatusParsers.h"

namespace korven::status {

// Ties a number to a text through a pointer to member, so code can walk all the fields in one
// loop. The numbers are not in ascending order, so look a row up by its number and not by its
// position.
const std::array<StatusField, 10> kStatusFields = {{
    {1054, "signal", &StatusTexts::signal},
    {1055, "networkType", &StatusTexts::networkType},
    {1056, "operator", &StatusTexts::operatorName},
    {1061, "serialNumber", &StatusTexts::serialNumber},
    {1057, "serviceStatus", &StatusTexts::serviceStatus},
    {1059, "serviceDomain", &StatusTexts::serviceDomain},
    {1058, "roaming", &StatusTexts::roaming},
    {1063, "systemMode", &StatusTexts::systemMode},
    {1062, "simState", &StatusTexts::simState},
    {1064, "cellInfo", &StatusTexts::cellInfo},
}};

namespace {

// Hint texts are cut to what the view's 260-byte buffer holds.
constexpr std::size_t kHintTextMax = 259;

struct CodeText {
    int code;
    unsigned id;
};

// Returns no value for a code that has no row. The callers turn that into an empty text, so an
// unknown code clears the old display instead of leaving it standing.
template <std::size_t N>
std::optional<unsigned> idFor(const std::array<CodeText, N>& table, int code) {
    for (const auto& row : table) {
        if (row.code == code) return row.id;
    }
    return std::nullopt;
}

// Table 0: registration status character -> service status; 1 and 5 are
// registered (home, roaming) and allow synchronisation.
struct RegistrationRow {
    // A character and not a number: the registration parser hands over the digit as received, so
    // it is compared with u'1' and not with 1.
    char16_t status;
    unsigned id;
    bool enablesSync;
};
constexpr std::array<RegistrationRow, 6> kRegistration = {{
    {u'0', IdRegNoNetwork, false},
    {u'1', IdRegFullService, true},
    {u'2', IdRegSearching, false},
    {u'3', IdRegEmergency, false},
    {u'4', IdRegUnknown, false},
    {u'5', IdRegFullService, true},
}};

constexpr std::array<CodeText, 4> kDomain = {{{0, IdDomainNone}, {1, IdDomainCsOnly}, {2, IdDomainPsOnly}, {3, IdDomainPsCs}}};
constexpr std::array<CodeText, 2> kRoaming = {{{0, IdNotRoaming}, {1, IdRoaming}}};
// The codes have a gap: 6 to 14 have no row and give an empty text.
constexpr std::array<CodeText, 7> kSystemMode = {{{0, IdModeNone},
                                                  {1, IdModeReserved1},
                                                  {2, IdModeReserved2},
                                                  {3, IdModeGsmGprs},
                                                  {4, IdModeReserved4},
                                                  {5, IdModeWcdma},
                                                  {15, IdModeTdScdma}}};
constexpr std::array<CodeText, 9> kSubMode = {{{0, IdSubNone},
                                               {1, IdSubGsm},
                                               {2, IdSubGprs},
                                               {3, IdSubEdge},
                                               {4, IdSubWcdma},
                                               {5, IdSubHsdpa},
                                               {6, IdSubHsupa},
                                               {7, IdSubHsupaHsdpa},
                                               {8, IdSubTdScdma}}};

// ^SYSINFO system mode -> radio type of the operator pane.
constexpr std::array<std::pair<int, int>, 3> kRadioType = {{{3, RadioGsm}, {15, RadioTdScdma}, {5, RadioWcdma}}};
// Indexed directly by radio type in operatorPaneText(), so the order has to follow the numeric
// values of the Radio constants.
constexpr std::array<unsigned, 4> kRadioSuffix = {IdSuffixGsm, IdSuffixTdScdma, IdSuffixWcdma, IdSuffixOther};

// +COPS access technology -> network type.
constexpr std::array<std::pair<int, const char16_t*>, 3> kNetworkType = {
    {{0, u"GSM"}, {1, u"GSM Compact"}, {2, u"UTRAN"}}};

// +CREG access technology -> cell information; 2 is a literal, not a string id.
struct CellRow {
    int act;
    unsigned id;
    // When set, this is shown as it stands and id is ignored; when null, the text comes from the
    // string table under id.
    const char16_t* literal;
};
constexpr std::array<CellRow, 7> kRegistrationCell = {{{0, IdSubGsm, nullptr},
                                                       {1, IdSubGsm, nullptr},
                                                       {2, 0, u" UTRAN"},
                                                       {3, IdSubEdge, nullptr},
                                                       {4, IdSubHsdpa, nullptr},
                                                       {5, IdSubHsupa, nullptr},
                                                       {6, IdSubHsupaHsdpa, nullptr}}};

// Checked in this order; a later match overrides an earlier one.
constexpr std::array<std::pair<std::u16string_view, unsigned>, 3> kOperators = {
    {{u"46000", IdChinaMobile}, {u"46001", IdChinaUnicom}, {u"46007", IdChinaMobile}}};

// SIM states as ^SYSINFO numbers them. They are also kept in m_lastSimState, where -1 stands for
// no state seen yet.
constexpr int kSimInvalid = 0;
constexpr int kSimValid = 1;
constexpr int kSimAbsent = 255;

bool contains(std::u16string_view text, std::u16string_view part) { return text.find(part) != std::u16string_view::npos; }

} // namespace

// Searches for the code anywhere in the field, so quotes around it do no harm: "46001" in quotes
// still finds China Unicom. A field with none of the codes gives an empty name.
std::u16string operatorName(std::u16string_view numeric, const StringLookup& strings) {
    std::optional<unsigned> id;
    for (const auto& [code, name] : kOperators) {
        if (contains(numeric, code)) id = name;
    }
    return id ? strings(*id) : std::u16string();
}

std::u16string operatorPaneText(std::u16string_view operatorText, int radioType, const StringLookup& strings) {
    // The range check protects the array index. A radio type outside it, such as the -1 set by
    // clearStatus(), gets the suffix for other networks.
    const unsigned suffix = radioType >= RadioGsm && radioType <= RadioWcdma ? kRadioSuffix[radioType] : IdSuffixOther;
    return std::u16string(operatorText) + strings(suffix);
}

StatusModel::StatusModel(IStatusFrame& frame, StringLookup strings) : m_frame(frame), m_strings(std::move(strings)) {}

void StatusModel::onUpdate(unsigned hint, const HintText* data) {
    if (hint != HintSignalQuality && hint != HintOperator && hint != HintRegistration) return;
    // Empty or missing data returns before redisplay(), so the view is not refreshed for nothing.
    if (!data || !data->text || data->count <= 0) return;
    // Two limits apply, the count given and the size of the view's buffer, and strnlen stops
    // earlier at a zero byte. A count of 300 therefore reads at most 259 bytes and does not rely
    // on a terminator.
    const std::size_t limit = std::min<std::size_t>(static_cast<std::size_t>(data->count), kHintTextMax);
    const std::u16string text = platform::fromAnsi(std::string_view(data->text, strnlen(data->text, limit)));
    if (hint == HintSignalQuality)
        applySignalQuality(text);
    else if (hint == HintOperator)
        applyOperator(text);
    else
        applyRegistration(text);
    redisplay();
}

// The text is cut at the first zero byte, or taken whole if there is none. The checks are
// independent, so one text may carry several kinds of line. ^MODE is handled after ^SYSINFO, so
// its system mode text wins if both are present.
void StatusModel::onStatusNotification(std::string_view bytes) {
    const std::u16string text = platform::fromAnsi(bytes.substr(0, bytes.find('\0')));
    if (contains(text, u"^SYSINFO")) applySystemInfo(text);
    if (auto serial = serialNumberLine(std::u16string_view(text))) m_texts.serialNumber = *serial;
    if (auto line = lineFrom(text, u"^MODE:")) setSystemModeText(parseModeNotification(*line));
    if (contains(text, u"+SIND:")) applyIndication(text);
    redisplay();
}

// Serial number and cell information are kept; the other eight texts are emptied.
// m_simStateAnnounced is not reset here, which is why resetAfterDeviceLoss() does that separately.
void StatusModel::clearStatus() {
    for (auto* text : {&m_texts.signal, &m_texts.networkType, &m_texts.operatorName, &m_texts.serviceStatus,
                       &m_texts.serviceDomain, &m_texts.roaming, &m_texts.systemMode, &m_texts.simState})
        text->clear();
    // Below 0 means no radio type is known, which keeps applyOperator() from writing to the
    // operator pane until ^SYSINFO supplies one.
    m_radioType = -1;
    redisplay();
    m_lastSimState = -1;
}

void StatusModel::applySignalQuality(std::u16string_view text) {
    const auto line = lineFrom(text, u"+CSQ:");
    if (!line) return;
    SignalQuality quality = parseSignalQuality(*line);
    m_texts.signal = std::move(quality.text);
    // The icon depends on more than this reply: m_gsmMode comes from the last ^SYSINFO, so the
    // same signal value can be judged differently after a change of network.
    m_frame.setSignalIcon(signalIcon(quality.value, m_gsmMode == 1));
}

void StatusModel::applyOperator(std::u16string_view text) {
    const auto line = lineFrom(text, u"+COPS:");
    if (!line) return;
    const OperatorReply reply = parseOperatorReply(*line);
    std::u16string name;
    if (reply.hasOperatorField) {
        if (reply.accessTechnology) {
            for (const auto& [act, type] : kNetworkType) {
                if (act == *reply.accessTechnology) m_texts.networkType = type;
            }
        }
        // Without an operator field the name stays empty, so such a reply clears the operator
        // shown before. An unknown access technology, by contrast, leaves the network type as it
        // was.
        name = operatorName(reply.operatorField, m_strings);
    }
    // Compared before the move, since name no longer holds its value afterwards.
    const bool changed = name != m_texts.operatorName;
    m_texts.operatorName = std::move(name);
    // Pane 3 shows the operator with the radio type; refresh it once a
    // radio type is known, so a new operator does not wait for ^SYSINFO.
    if (changed && m_radioType >= 0) setOperatorPane(m_radioType);
}

void StatusModel::applyRegistration(std::u16string_view text) {
    const auto line = lineFrom(text, u"+CREG:");
    if (!line) return;
    const Registration registration = parseRegistration(*line);
    const RegistrationRow* row = nullptr;
    if (registration.status) {
        for (const auto& candidate : kRegistration) {
            if (candidate.status == *registration.status) row = &candidate;
        }
    }
    m_texts.serviceStatus = row ? m_strings(row->id) : std::u16string();
    // Registration can switch synchronisation on but not off. Switching off is left to the SIM
    // states in setSimStateFromSysinfo().
    if (row && row->enablesSync) m_frame.setSyncEnabled(1);
    // Registered, roaming: shown as ^SYSINFO's roaming is (pane 2 keeps it).
    if (registration.status == u'5') {
        m_texts.roaming = m_strings(IdRoaming);
        m_frame.setPaneText(PaneRoaming, m_strings(IdRoamingPane), kDefaultColour);
    }
    if (registration.accessTechnology) {
        for (const auto& cell : kRegistrationCell) {
            if (cell.act == *registration.accessTechnology)
                m_texts.cellInfo = cell.literal ? std::u16string(cell.literal) : m_strings(cell.id);
        }
    }
}

// Each field is optional. One missing from the line leaves its text untouched, while one that is
// present with an unknown code empties it.
void StatusModel::applySystemInfo(std::u16string_view text) {
    const auto line = lineFrom(text, u"^SYSINFO:");
    if (!line) return;
    const SystemInfo info = parseSystemInfo(*line);
    if (info.domain) {
        const auto id = idFor(kDomain, *info.domain);
        m_texts.serviceDomain = id ? m_strings(*id) : std::u16string();
    }
    if (info.roaming) {
        const auto id = idFor(kRoaming, *info.roaming);
        m_texts.roaming = id ? m_strings(*id) : std::u16string();
        // Pane 2 keeps "漫游" after roaming ends.
        if (*info.roaming == 1) m_frame.setPaneText(PaneRoaming, m_strings(IdRoamingPane), kDefaultColour);
    }
    if (info.systemMode) {
        const int mode = *info.systemMode;
        // Mode 3 alone counts as GSM. Mode 15, for example, sets this to 0, finds RadioTdScdma for
        // the operator pane and shows the TD-SCDMA text; a mode without a row gets RadioOther.
        m_gsmMode = mode == 3 ? 1 : 0;
        int radioType = RadioOther;
        for (const auto& [code, type] : kRadioType) {
            if (code == mode) radioType = type;
        }
        setOperatorPane(radioType);
        setSystemModeText(mode);
    }
    if (info.simState) setSimStateFromSysinfo(*info.simState);
    if (info.subMode) {
        const auto id = idFor(kSubMode, *info.subMode);
        m_texts.cellInfo = id ? m_strings(*id) : std::u16string();
    }
}

void StatusModel::applyIndication(std::u16string_view text) {
    const auto line = lineFrom(text, u"+SIND: ");
    if (!line) return;
    switch (parseIndicationEvent(*line)) {
    case 0:
        // Must run before m_lastSimState is changed below. It announces a loss only if the last
        // state was valid, so with the two swapped the message would not appear.
        checkSimUnusable(kSimInvalid);
        m_texts.simState = m_strings(IdSimAbsent);
        m_lastSimState = kSimInvalid;
        break;
    case 1:
        m_texts.simState = m_strings(IdSimValid);
        m_lastSimState = kSimValid;
        // A valid SIM re-arms the announcement, as from ^SYSINFO, so the
        // next loss is announced again.
        m_simStateAnnounced = false;
        m_frame.setPaneText(PaneMessage, u" ", kDefaultColour);
        break;
    case 7:
        m_texts.serviceStatus = m_strings(IdRegEmergency);
        break;
    case 8:
        m_texts.serviceDomain = m_strings(IdDomainNone);
        break;
    case 11:
        m_texts.serviceStatus = m_strings(IdRegFullService);
        m_texts.serviceDomain = m_strings(IdDomainPsCs);
        m_frame.setSyncEnabled(1);
        break;
    default:  // other events change nothing
        break;
    }
}

void StatusModel::setSystemModeText(int mode) {
    const auto id = idFor(kSystemMode, mode);
    m_texts.systemMode = id ? m_strings(*id) : std::u16string();
}

// Takes the state through text, pane and synchronisation flag, then announces a loss. An unknown
// state clears the text and leaves the flag alone, but it is still remembered as the last state.
void StatusModel::setSimStateFromSysinfo(int state) {
    switch (state) {
    case kSimInvalid:
        m_texts.simState = m_strings(IdSimInvalid);
        m_frame.setSyncEnabled(0);
        break;
    case kSimValid:
        m_texts.simState = m_strings(IdSimValid);
        m_simStateAnnounced = false;
        m_frame.setSyncEnabled(1);
        m_frame.setPaneText(PaneMessage, u" ", kDefaultColour);
        break;
    case kSimAbsent:
        m_texts.simState = m_strings(IdSimAbsentOrLocked);
        m_frame.setSyncEnabled(0);
        break;
    default:
        m_texts.simState.clear();
        break;
    }
    // The new state is stored after the check, which needs the old one. Going from 1 to 255 shows
    // the message once; a second 255 shows nothing, and a later 1 arms it again.
    if (!m_simStateAnnounced) checkSimUnusable(state);
    m_lastSimState = state;
}

// Reports a change from valid to invalid or absent, not the condition itself. A SIM that was
// missing from the start is not announced, because the last state is then -1.
void StatusModel::checkSimUnusable(int newState) {
    if (m_lastSimState != kSimValid || (newState != kSimInvalid && newState != kSimAbsent)) return;
    m_frame.setPaneText(PaneMessage, m_strings(IdSimUnusable), kDefaultColour);
    m_simStateAnnounced = true;
}

void StatusModel::setOperatorPane(int radioType) {
    // Remembered so that applyOperator() can repaint the pane when the operator name changes
    // between two ^SYSINFO lines.
    m_radioType = radioType;
    m_frame.setPaneText(PaneOperator, operatorPaneText(m_texts.operatorName, radioType, m_strings), kDefaultColour);
}

void StatusModel::redisplay() {
    // The callback is optional; without one the texts are still updated.
    if (m_redisplay) m_redisplay();
}

// The texts are cleared in any case, the panes just when report is set, and the signal icon stays
// as it is when useMux is set. Clearing the announced flag at the end lets a SIM loss be reported
// again after the device returns and has shown a valid SIM.
void resetAfterDeviceLoss(StatusModel& model, IStatusFrame& frame, bool report, bool useMux) {
    model.clearStatus();
    if (report) {
        if (!useMux) frame.setSignalIcon(kSignalIconNone);
        frame.setPaneText(PaneOperator, u" ", kDefaultColour);
        frame.setPaneText(PaneMessage, u" ", kDefaultColour);
    }
    model.clearSimStateAnnounced();
}

} // namespace korven::status
