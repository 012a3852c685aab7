// Rows that wait in memory for their output file while it cannot be written
// (a full disk, a read-only or missing directory). Each slot's rows keep their
// order; all slots together hold at most a bound of memory (each row's bytes
// and its bookkeeping), and a row that would go over it is dropped and counted. Plain C++: the
// writer decides when rows go in and when they are written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

inline constexpr std::size_t kPendingRowBytesLimit = 64u * 1024u * 1024u; // 64 MiB

class PendingRows {
public:
    static constexpr int kSlots = 9; // 0 .. 8, as the link slots

    explicit PendingRows(std::size_t byteLimit = kPendingRowBytesLimit) : limit_(byteLimit) {}

    // Appends the row behind the slot's waiting rows; false when the bound
    // dropped it (counted in dropped()). An unknown slot drops it too.
    bool add(int slot, std::string row);
    bool empty(int slot) const;
    bool empty() const { return rowsWaiting() == 0; }
    std::size_t rows(int slot) const;
    // The slot's oldest waiting rows, joined, at most maxBytes unless the
    // first row alone is longer; rowCount says how many rows it holds.
    std::string front(int slot, std::size_t maxBytes, std::size_t& rowCount) const;
    // Removes the slot's oldest rows, as written.
    void pop(int slot, std::size_t rowCount);
    // Drops every waiting row of the slot and counts them as dropped.
    void discard(int slot);
    std::uint64_t dropped(int slot) const;
    // Memory the waiting rows take, as the bound counts it.
    std::size_t bytes() const { return bytes_; }
    // What a row counts against the bound.
    static std::size_t cost(const std::string& row) { return row.size() + sizeof(std::string); }
    std::size_t limit() const { return limit_; }
    // No rows, no counts.
    void clear();

private:
    std::size_t rowsWaiting() const;

    std::size_t limit_;
    std::size_t bytes_ = 0;
    std::array<std::deque<std::string>, kSlots> rows_;
    std::array<std::uint64_t, kSlots> dropped_{};
};
