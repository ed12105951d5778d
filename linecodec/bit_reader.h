// Reader of a coded line, most significant bit first, for the decoder's inner
// loop: a 64-bit window refilled a word (or, near the end, a byte) at a time.
// Bits past the end of the data read as 0, which is what line padding is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class BitReader {
public:
    BitReader(const uint8_t* data, size_t length)
        : start_(data), next_(data), end_(data + length) {}

    // Make sure at least n bits (1 to 56) are in the window.
    void need_bits(unsigned n) {
        if (count_ < n) refill();
    }
    // The next n bits (1 to 32, at most what need_bits asked for).
    uint32_t peek(unsigned n) const { return uint32_t(window_ >> (64 - n)); }
    void consume(unsigned n) {
        window_ <<= n;
        count_ -= n;
    }

    // Bits consumed so far; beyond the data's bits when the zeros past its end
    // were taken.
    uint64_t position() const { return (uint64_t(next_ - start_) + past_end_) * 8 - count_; }

    // True when every bit not yet consumed is 0.
    bool rest_is_zero() const {
        if (window_ != 0) return false;
        for (const uint8_t* p = next_; p < end_; ++p)
            if (*p) return false;
        return true;
    }

    // Consume the 0 bits before the next 1 bit and return their count. Only
    // when rest_is_zero() is false, so a 1 bit lies ahead.
    uint64_t skip_zeros() {
        uint64_t zeros = 0;
        for (;;) {
            need_bits(32);
            const uint32_t top = peek(32);
            if (top) {
                const unsigned z = unsigned(__builtin_clz(top));
                consume(z);
                return zeros + z;
            }
            consume(32);
            zeros += 32;
        }
    }

private:
    void refill() {
        if (end_ - next_ >= 8) {
            // Loads 8 bytes, keeps the whole ones that fit; the bits of the byte
            // that only partly fits are its true bits, so the next load ORs the
            // same values over them.
            uint64_t word;
            std::memcpy(&word, next_, 8);
            window_ |= __builtin_bswap64(word) >> count_;
            const unsigned take = (63 - count_) >> 3;
            next_ += take;
            count_ += take * 8;
            return;
        }
        while (count_ <= 56) {
            uint64_t byte = 0;
            if (next_ < end_) byte = *next_++;
            else ++past_end_;
            window_ |= byte << (56 - count_);
            count_ += 8;
        }
    }

    const uint8_t* start_;
    const uint8_t* next_;
    const uint8_t* end_;
    uint64_t window_ = 0;  // next bit in bit 63
    unsigned count_ = 0;   // bits of the window not yet consumed
    uint64_t past_end_ = 0;  // zero bytes taken past the end of the data
};
