/*
 * Maps status string ids to their built-in Chinese texts through one constant table searched from
 * the top; builtInStatusText is the default lookup of StatusModel.
 */
#include "status/StatusStrings.h"

#include <array>
#include <utility>

namespace korven::status {
namespace {

// The size must match the number of rows: a spare element would be id 0 with a null text pointer,
// and looking up 0 would build a string from null. Several ids share a text, such as 无服务 for
// IdDomainNone, IdModeNone and IdSubNone, so a text does not lead back to one id.
constexpr std::array<std::pair<unsigned, const char16_t*>, 39> kTexts = {{
    {IdChinaMobile, u"中国移动"},
    {IdChinaUnicom, u"中国联通"},
    {IdSuffixGsm, u"(GSM)"},
    {IdSuffixTdScdma, u"(TD-SCDMA)"},
    {IdSuffixWcdma, u"(WCDMA)"},
    {IdSuffixOther, u" "},
    {IdRegNoNetwork, u"无网络"},
    {IdRegFullService, u"完整服务"},
    {IdRegSearching, u"正在搜网"},
    {IdRegEmergency, u"紧急呼叫"},
    {IdRegUnknown, u"未知状态"},
    {IdDomainNone, u"无服务"},
    {IdDomainCsOnly, u"仅CS服务"},
    {IdDomainPsOnly, u"仅PS服务"},
    {IdDomainPsCs, u"PS+CS服务"},
    {IdNotRoaming, u"非漫游状态"},
    {IdRoaming, u"漫游状态"},
    {IdRoamingPane, u"漫游"},
    {IdModeNone, u"无服务"},
    {IdModeReserved1, u"保留"},
    {IdModeReserved2, u"保留"},
    {IdModeGsmGprs, u"GSM/GPRS模式"},
    {IdModeReserved4, u"保留"},
    {IdModeWcdma, u"WCDMA模式"},
    {IdModeTdScdma, u"TD-SCDMA模式"},
    {IdSimInvalid, u"USIM卡状态无效"},
    {IdSimValid, u"USIM卡状态有效"},
    {IdSimAbsentOrLocked, u"USIM卡不存在或者PIN码没有校验或解锁"},
    {IdSimAbsent, u"SIM卡不存在不可失"},
    {IdSimUnusable, u"SIM卡不存在或者不可用，相关业务将被禁止"},
    {IdSubNone, u"无服务"},
    {IdSubGsm, u"GSM模式"},
    {IdSubGprs, u"GPRS模式"},
    {IdSubEdge, u"EDGE模式"},
    {IdSubWcdma, u"WCDMA模式"},
    {IdSubHsdpa, u"HSDPA模式"},
    {IdSubHsupa, u"HSUPA模式"},
    {IdSubHsupaHsdpa, u"HSUPA和HSDPA模式"},
    {IdSubTdScdma, u"TD-SCDMA模式"},
}};

} // namespace

std::u16string builtInStatusText(unsigned id) {
    for (const auto& [key, text] : kTexts) {
        if (key == id) return text;
    }
    return {};
}

} // namespace korven::status
