#pragma once
// Result of reading or writing one of the store's files. A failure may carry
// the text the window shows; some failures show none.
#include <string>
#include <vector>

namespace korven::store {

struct FileResult {
    bool ok = false;
    std::u16string message;  // empty: nothing to show
    // A written file's fixed fields that had to cut a message's address:
    // the whole addresses, for the warning the writer's caller gives.
    std::vector<std::u16string> cutAddresses;

    static FileResult success() { return {true, {}, {}}; }
    static FileResult failure(std::u16string text = {}) { return {false, std::move(text), {}}; }
};

// Texts shown for the files' failures.
inline constexpr char16_t kTextCannotOpenFile[] = u"文件不存在或被其他程序以独占方式打开!";
inline constexpr char16_t kTextWrongFileType[] = u"文件类型不对或格式已被破坏!";
inline constexpr char16_t kTextNoResources[] = u"资源不足!";
inline constexpr char16_t kTextUnknownError[] = u"发生未知错误!";

} // namespace korven::store
