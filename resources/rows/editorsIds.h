#pragma once
// Names of the entry editors' own string ids (rows in editors.inc).

namespace korven::resources {

enum EditorStringId : unsigned {
    kStrLabelName = 64000,
    kStrLabelMobile = 64001,
    kStrLabelHome = 64002,
    kStrLabelOffice = 64003,
    kStrLabelEmail = 64004,
    kStrLabelFax = 64005,
    kStrLabelGroup = 64006,
    kStrLabelStorage = 64007,
    kStrLabelCycle = 64010,
    kStrLabelStartDate = 64011,
    kStrLabelEndDate = 64012,
    kStrLabelAlarmTime = 64013,
    kStrLabelTitle = 64014,
    kStrNameTooLong = 64015,
};

// Shared texts the editors show.
enum EditorSharedStringId : unsigned {
    kStrPhonebookTitle = 61651,  // "电话簿"
    kStrCalendarTitle = 61659,  // "日程表"
    kStrCycleNames = 61664,  // "提醒一次,每日提醒,..."
    kStrWeekdayNames = 61998,  // "周日,周一,..."
    kStrStorageChoices = 61994,  // "计算机,手机,SIM卡1,SIM卡2,SIM卡3,SIM卡4"
    kStrUsedFree = 61666,  // "已用%d/可用%d"
    kStrNumberFormatWrong = 61667,  // "电话号码格式不对！请重新输入！"
    kStrEnterNumber = 61669,  // "请输入号码!"
    kStrOutOfResources = 61670,  // "资源不足!"
    kStrAddFailed = 61671,  // "添加失败！\n也许某些项不允许为空。"
    kStrModifyFailed = 61672,  // "修改失败！"
    kStrDeviceNoAnswer = 61655,  // "数据设备无应答!..."
    kStrCardPhonebookFull = 61680,  // "手机中电话簿存储空间已满！"
    kStrSimPhonebookFull = 61686,  // "SIM卡中电话簿存储空间已满！"
    kStrCardCalendarFull = 61682,  // "手机中日程表存储空间已满！"
    kStrOnceTooEarly = 61691,  // "时间过期了！..."
    kStrEndBeforeStart = 61999,  // "结束日期不能晚于开始日期！"
};

}  // namespace korven::resources
