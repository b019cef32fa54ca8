#pragma once
// Reads the fields of one result line, left to right: "+CMTI: "SM",7" gives
// the quoted "SM", then the number 7. Fields are quoted strings, bare
// values (numbers), empty fields and parenthesised lists; blanks around a
// field are not part of it. Every parser of the card's lines reads its
// fields here.
#include <cstdint>
#include <optional>
#include <string_view>

namespace korven::atlink {

struct Field {
    enum class Kind { Empty, Quoted, Bare, List };
    Kind kind = Kind::Empty;
    // Quoted: between the quotes; List: between the parentheses; Bare: as is.
    std::string_view text;
    bool closed = true;  // false: a quote or parenthesis ran to the line's end
};

class FieldReader {
public:
    // A line starting with a result name ("+CMTI:", "^SYSINFO:") is read
    // from behind its colon; any other line from its start.
    explicit FieldReader(std::string_view line);

    // The next field; nullopt once the line is used up. A quote or a
    // parenthesis that never closes runs to the line's end.
    std::optional<Field> next();
    // The next field as a decimal number of at most nine digits (an
    // optional sign before them); nullopt when it is anything else.
    std::optional<std::int32_t> number();
    // The next field's text when it is quoted.
    std::optional<std::string_view> quoted();
    // Skips count fields.
    void skip(int count);
    bool atEnd() const { return rest_.empty() && !trailingEmpty_; }

private:
    std::string_view rest_;
    bool trailingEmpty_ = false;  // the line ended in a comma: one empty field is left
};

// A decimal number of at most nine digits with an optional sign, blanks
// around it allowed: the card's numbers, never larger than that.
std::optional<std::int32_t> decimalNumber(std::string_view text);

}  // namespace korven::atlink
