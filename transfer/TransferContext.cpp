/*
 * Looks up, fills in and shows the messages of the transfer operations, and writes their export
 * files. A text is sought by id in the caller's table first, then among the built-in texts here,
 * then in the store's. writeExport saves through store::AtomicFile before it reports success or
 * failure in a message box. finish belongs after a run's last change to the store, since it has
 * the current list shown again.
 */
#include "transfer/TransferContext.h"

#include "store/AtomicFile.h"
#include "store/InfoStore.h"

namespace korven::transfer {

std::u16string_view builtinTransferText(unsigned id) {
    switch (id) {
    case kTextNoAnswer: return u"数据设备无应答!\n请确认数据设备是否正常接入电脑!";
    case kTextDeleteFailed: return u"删除失败!";
    case kTextSyncFull: return u"数据设备存储空间已满，同步停止！";
    case kTextSyncDone: return u"日程同步成功！";
    case kTextTooManyFiles: return u"选择文件太多，请分批导入！";
    case kTextImportFailed: return u"下面的文件导入失败：\r\n%s";
    case kTextSetStorageFailed: return u"设置手机存储位置失败！";
    case kTextReadMemosFailed: return u"获得手机中的日程表信息失败！";
    case kTextCardPhonebookFull: return u"手机中电话簿存储空间已满！";
    case kTextChangeMemosFailed: return u"修改日程表失败！";
    case kTextCardMemosFull: return u"手机中日程表存储空间已满！";
    case kTextReadCardPhonebookFailed: return u"获得手机中的电话信息失败！";
    case kTextReadSimPhonebookFailed: return u"获得SIM卡中电话信息失败！";
    case kTextSimPhonebookFull: return u"SIM卡中电话簿存储空间已满！";
    case kTextChangePhonebookFailed: return u"修改电话本失败！";
    case kTextMemoTimePassed:
        return u"时间过期了！\r\n若提醒周期设置为“提醒一次”，\r\n请将日期时间设置为手机当前时间两分钟后！\r\n或者将提醒"
               u"周期设置为其它。";
    case kTextEndBeforeStart: return u"结束日期不能晚于开始日期！";
    case kTextExportFailed: return u"下面的文件导出失败：\r\n%s";
    case kTextImportCardLost: return u"数据设备已断开，导入中止：%s 个联系人未确认导入。";
    }
    // The empty result sends text() on to store::builtinString.
    return {};
}

std::u16string decimalText(std::size_t n) {
    const std::string s = std::to_string(n);
    return {s.begin(), s.end()};
}

std::u16string fullPathText(const std::filesystem::path& path) {
    std::error_code failed;
    // The error_code overload does not throw for a path that cannot be resolved; the path is then
    // shown as given.
    const std::filesystem::path full = std::filesystem::absolute(path, failed);
    return (failed ? path : full).u16string();
}

TransferResult writeExport(const TransferContext& c, const std::filesystem::path& file, std::string_view bytes,
                           int count, unsigned textId) {
    TransferResult r;
    r.ran = true;
    store::AtomicFile out;
    // The chain ends at the first step that fails, so commit is reached only after a complete
    // write; on failure all count records are reported as refused.
    if (!out.open(file) || !out.write(bytes.data(), bytes.size()) || !out.commit()) {
        c.show(kTextExportFailed, fullPathText(file) + u"\n");
        r.refused = count;
        return r;
    }
    r.written = count;
    c.ui.messageBox(c.textWith(textId, {decimalText(std::size_t(count)), fullPathText(file)}), {},
                    store::MessageIcon::None);
    return r;
}

std::u16string TransferContext::text(unsigned id) const {
    std::u16string t = texts ? texts(id) : std::u16string();
    if (t.empty()) t = builtinTransferText(id);
    return t.empty() ? store::builtinString(id) : t;
}

std::u16string TransferContext::textWith(unsigned id, std::initializer_list<std::u16string_view> args) const {
    std::u16string out = text(id);
    std::size_t at = 0;
    // The search resumes behind the inserted argument, so a "%s" within a contact's name is not
    // taken for a marker. Arguments without a marker are dropped; markers without an argument
    // stay.
    for (std::u16string_view arg : args) {
        at = out.find(u"%s", at);
        if (at == std::u16string::npos) break;
        out.replace(at, 2, arg);
        at += arg.size();
    }
    return out;
}

void TransferContext::show(unsigned id, std::u16string_view arg, store::MessageIcon icon) const {
    std::u16string message = text(id);
    // With the default empty arg this removes the first marker.
    if (const std::size_t at = message.find(u"%s"); at != std::u16string::npos) message.replace(at, 2, arg);
    ui.messageBox(message, {}, icon);
}

void TransferContext::finish() const {
    ui.progress(platform::kProgressEnd, 0);
    ui.updateViews(store::kHintSelectCategory, ui.currentCategory());
    ui.setModified();
}

}  // namespace korven::transfer
