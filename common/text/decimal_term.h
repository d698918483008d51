#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <array>
#include <cstdint>

// One number text as DecimalSum adds it, held in 64 bits: the decimal the text spells, as
// units x 10^-scale (not the nearest double). A list keeps one per summed cell, so that its totals
// are summed again, exactly, without reading the cells.
//
// A text whose number has more than MaxDigits significant digits (the integer part's and every
// decimal up to the last that is not zero) does not fit: its term isLong() and holds nothing
// else, and whoever sums it adds the text itself (DecimalSum::addText). The forms write no such
// number; a typed one of twenty digits can be.
//
// Like an int, a term made without a value is uninitialised (a long list of them is filled in
// parts by threads); DecimalTerm{} is zero.
class DecimalTerm {
public:
    static constexpr int MaxDigits = 17;

    DecimalTerm() = default;

    // The number at the start of `text` where numberFromText finds it (no number: zero).
    static DecimalTerm read(QStringView text);
    // The same from bytes in which a number is ASCII: stored GBK, or a list's UTF-8 cells (no
    // byte of a multi-byte character is an ASCII digit, sign, point or blank).
    static DecimalTerm read(QByteArrayView bytes);

    bool isLong() const { return (m_bits & ScaleMask) == LongCode; }
    // The term is units x 10^-scale: |units| < 10^MaxDigits, scale 0 .. MaxDigits. A long term
    // has units 0 and a scale beyond MaxDigits.
    std::int64_t units() const { return std::int64_t(m_bits) >> ScaleBits; }
    int scale() const { return int(m_bits & ScaleMask); }

    friend bool operator==(DecimalTerm, DecimalTerm) = default;

private:
    static constexpr int ScaleBits = 5;
    static constexpr std::uint64_t ScaleMask = (1u << ScaleBits) - 1;
    static constexpr std::uint64_t LongCode = ScaleMask;

    explicit DecimalTerm(std::uint64_t bits) : m_bits(bits) {}

    template <typename Text>
    static DecimalTerm readText(const Text &text);

    // units in the upper 59 bits (two's complement), the scale or LongCode in the lower five.
    std::uint64_t m_bits;
};

// 10^k for the scales of terms, 0 .. DecimalTerm::MaxDigits.
inline constexpr auto DecimalPowersOfTen = [] {
    std::array<std::int64_t, DecimalTerm::MaxDigits + 1> powers{};
    std::int64_t p = 1;
    for (std::int64_t &power : powers) {
        power = p;
        p *= 10;
    }
    return powers;
}();
