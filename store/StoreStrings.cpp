/*
 * Keeps the built-in texts in a constant table and finds one by a linear search over its ids.
 */
#include "store/StoreStrings.h"

#include <array>
#include <utility>

namespace korven::store {
namespace {

// The size must equal the number of entries: a spare pair would hold id 0 and a null text, from
// which builtinString cannot build a string.
constexpr std::array<std::pair<unsigned, const char16_t*>, 18> kBuiltin{{
    {kStrMessagesRoot, u"短消息"},
    {kStrSim1, u"SIM卡1"},
    {kStrSim2, u"SIM卡2"},
    {kStrInbox, u"收件箱"},
    {kStrOutbox, u"发件箱"},
    {kStrSent, u"已发信息"},
    {kStrDrafts, u"草稿箱"},
    {kStrComputer, u"计算机"},
    {kStrPhoneMemory, u"手机存储器"},
    {kStrPhonebookRoot, u"电话簿"},
    {kStrPhonebookColumns, u"存储位置,姓名,电话号码,办公室电话,住宅电话,传真,电子邮件,所属群组"},
    {kStrCalendarRoot, u"日程表"},
    {kStrGroupsRoot, u"电话群组"},
    {kStrMemoColumns, u"存储位置,标题,开始日期,结束日期,起闹时间,提醒周期,提醒频率"},
    {kStrCycleNames, u"提醒一次,每日提醒,每周提醒,每月提醒,每年提醒,不提醒"},
    {kStrSim3, u"SIM卡3"},
    {kStrSim4, u"SIM卡4"},
    {kStrWeekdayNames, u"周日,周一,周二,周三,周四,周五,周六"},
}};

} // namespace

std::u16string builtinString(unsigned id) {
    for (const auto& [key, text] : kBuiltin) {
        if (key == id) return text;
    }
    return {};
}

} // namespace korven::store
