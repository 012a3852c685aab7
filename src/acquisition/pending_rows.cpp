/*
 * Keeps each slot's waiting rows in a deque in arrival order, with a running total of their cost
 * that add checks against the limit, refusing and counting per slot any row that would go over it.
 * front joins the oldest rows without removing them, and pop removes them only once the caller has
 * written them, so rows whose write fails stay waiting in order.
 */
#include "acquisition/pending_rows.h"

namespace {

bool Known(int slot)
{
    return slot >= 0 && slot < PendingRows::kSlots;
}

std::size_t At(int slot)
{
    return static_cast<std::size_t>(slot);
}

} // namespace

bool PendingRows::add(int slot, std::string row)
{
    if (!Known(slot))
        return false;
    // Comparing against the room left, not bytes_ plus cost, cannot overflow, and bytes_ stays at
    // or below limit_, so the subtraction never wraps.
    if (cost(row) > limit_ - bytes_) {
        ++dropped_[At(slot)];
        return false;
    }
    bytes_ += cost(row);
    rows_[At(slot)].push_back(std::move(row));
    return true;
}

bool PendingRows::empty(int slot) const
{
    return !Known(slot) || rows_[At(slot)].empty();
}

std::size_t PendingRows::rows(int slot) const
{
    return Known(slot) ? rows_[At(slot)].size() : 0;
}

std::string PendingRows::front(int slot, std::size_t maxBytes, std::size_t& rowCount) const
{
    rowCount = 0;
    std::string joined;
    if (!Known(slot))
        return joined;
    for (const std::string& row : rows_[At(slot)]) {
        // The first row is always taken, even when longer than maxBytes, so an oversized row can
        // still be written.
        if (rowCount > 0 && joined.size() + row.size() > maxBytes)
            break;
        joined += row;
        ++rowCount;
    }
    return joined;
}

void PendingRows::pop(int slot, std::size_t rowCount)
{
    if (!Known(slot))
        return;
    auto& rows = rows_[At(slot)];
    for (; rowCount > 0 && !rows.empty(); --rowCount) {
        bytes_ -= cost(rows.front());
        rows.pop_front();
    }
}

void PendingRows::discard(int slot)
{
    if (!Known(slot))
        return;
    dropped_[At(slot)] += rows_[At(slot)].size();
    pop(slot, rows_[At(slot)].size());
}

std::uint64_t PendingRows::dropped(int slot) const
{
    return Known(slot) ? dropped_[At(slot)] : 0;
}

void PendingRows::clear()
{
    for (auto& rows : rows_)
        rows.clear();
    dropped_.fill(0);
    bytes_ = 0;
}

std::size_t PendingRows::rowsWaiting() const
{
    std::size_t n = 0;
    for (const auto& rows : rows_)
        n += rows.size();
    return n;
}
