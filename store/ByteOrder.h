/*
 * Turns integers, byte arrays and UTF-16 fields into little-endian bytes and back, whatever the
 * byte order of the host. The wider calls of both classes are built from single bytes that pass
 * through put and get, where the bounds are checked. A record comes back right only when it is
 * read in the order and widths in which it was written.
 */
#pragma once
// Field-by-field little-endian access to a record's bytes. Positions are
// fixed by the record layouts; a cursor never leaves its span.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>

namespace korven::store {

class ByteWriter {
public:
    explicit ByteWriter(std::span<std::uint8_t> out) : out_(out) {}
    void u8(std::uint8_t v) { put(v); }
    void u16(std::uint16_t v) {
        put(std::uint8_t(v));
        put(std::uint8_t(v >> 8));
    }
    void u32(std::uint32_t v) {
        u16(std::uint16_t(v));
        u16(std::uint16_t(v >> 16));
    }
    template <std::size_t N>
    void bytes(const std::uint8_t (&field)[N]) {
        for (std::uint8_t b : field) put(b);
    }
    template <std::size_t N>
    void text(const char16_t (&field)[N]) {
        for (char16_t c : field) u16(std::uint16_t(c));
    }
    std::size_t position() const { return pos_; }

private:
    void put(std::uint8_t b) {
        assert(pos_ < out_.size());
        // With asserts off, a byte beyond the end is dropped and the position stays at the end.
        if (pos_ < out_.size()) out_[pos_++] = b;
    }
    std::span<std::uint8_t> out_;
    std::size_t pos_ = 0;
};

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> in) : in_(in) {}
    std::uint8_t u8() { return get(); }
    std::uint16_t u16() {
        // The low byte is fetched in a statement of its own, since the operands of | may be
        // evaluated in either order.
        std::uint16_t lo = get();
        return std::uint16_t(lo | (std::uint16_t(get()) << 8));
    }
    std::uint32_t u32() {
        std::uint32_t lo = u16();
        return lo | (std::uint32_t(u16()) << 16);
    }
    template <std::size_t N>
    void bytes(std::uint8_t (&field)[N]) {
        for (std::uint8_t& b : field) b = get();
    }
    template <std::size_t N>
    void text(char16_t (&field)[N]) {
        for (char16_t& c : field) c = char16_t(u16());
    }
    void skip(std::size_t n) { pos_ += n; }
    std::size_t position() const { return pos_; }

private:
    std::uint8_t get() {
        assert(pos_ < in_.size());
        // With asserts off, a read beyond the end gives 0.
        return pos_ < in_.size() ? in_[pos_++] : 0;
    }
    std::span<const std::uint8_t> in_;
    std::size_t pos_ = 0;
};

// The caller must supply four readable bytes. Each is widened before its shift, so a top byte of
// 0x80 or more does not reach the sign bit of an int.
inline std::uint32_t readLe32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

} // namespace korven::store
