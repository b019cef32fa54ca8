#pragma once
// A telephone number as people, phones and cards write it, with the one
// rule for when two are the same number: the notice of a message, the
// message list, the phonebook lookup and any view by conversation all ask
// here. Header only, as every contract is.
#include <cstddef>
#include <string>
#include <string_view>

namespace korven {

class PhoneNumber {
public:
    // "+86 138-0013-8000", "008613800138000" and "013800138000" are read
    // alike: dialling characters kept, separators dropped, "+" or "00"
    // marks the country code, a national number loses its trunk "0".
    explicit PhoneNumber(std::u16string_view written) {
        bool plus = false;
        for (char16_t c : written) {
            if ((c >= u'0' && c <= u'9') || c == u'*' || c == u'#') digits_ += c;
            else if (c == u'+' && digits_.empty()) plus = true;
        }
        if (plus) {
            international_ = true;
        } else if (digits_.starts_with(u"00")) {
            international_ = true;
            digits_.erase(0, 2);
        } else if (digits_.starts_with(u"0")) {
            digits_.erase(0, 1);
        }
    }

    bool empty() const { return digits_.empty(); }
    // International numbers start with their country code.
    const std::u16string& digits() const { return digits_; }
    bool international() const { return international_; }

    // The digits any number equal to this one ends with: a key to find
    // candidates by before asking sameAs.
    std::u16string_view tail() const {
        const std::u16string_view d(digits_);
        return d.size() > kShortestNational ? d.substr(d.size() - kShortestNational) : d;
    }

    // Two forms of one number: the same digits, or a national number of at
    // least six digits that an international one ends with behind a
    // country code of one to three digits (13800138000 = +8613800138000,
    // 030123456 = +4930123456; 1234567 is not +99991234567).
    bool sameAs(const PhoneNumber& other) const {
        if (empty() || other.empty()) return false;
        if (international_ == other.international_) return digits_ == other.digits_;
        const PhoneNumber& full = international_ ? *this : other;
        const PhoneNumber& national = international_ ? other : *this;
        const std::size_t n = national.digits_.size();
        const std::size_t f = full.digits_.size();
        return n >= kShortestNational && f > n && f - n <= kLongestCountryCode &&
               full.digits_.ends_with(national.digits_);
    }

private:
    // Short codes ("10086") never match the end of a longer number by chance.
    static constexpr std::size_t kShortestNational = 6;
    static constexpr std::size_t kLongestCountryCode = 3;

    std::u16string digits_;
    bool international_ = false;
};

inline bool sameNumber(std::u16string_view a, std::u16string_view b) { return PhoneNumber(a).sameAs(PhoneNumber(b)); }

}  // namespace korven
