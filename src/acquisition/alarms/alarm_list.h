// The alarms an operator has to see: each raised alarm stays listed while it
// is active and, once cleared, until it is acknowledged; an acknowledged
// alarm stays listed while it is active. Fed with the alarm sink's events.
#pragma once

#include "acquisition/alarms/alarm_sink.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

struct AlarmEntry {
    std::uint64_t id = 0; // rises by one per raise
    AlarmEvent raised;
    std::optional<AlarmEvent> cleared; // none while active
    bool acknowledged = false;
    bool active() const { return !cleared.has_value(); }
};

class AlarmList {
public:
    // More entries than this: the oldest cleared ones go first.
    static constexpr std::size_t kLimit = 1000;

    void take(const AlarmEvent& event);
    // By id; false when no such entry is listed.
    bool acknowledge(std::uint64_t id);
    void acknowledgeAll();
    const std::deque<AlarmEntry>& entries() const { return entries_; }
    std::size_t activeCount() const;
    std::size_t unacknowledgedCount() const;
    // Counts every change (a window redraws when it moved).
    std::uint64_t changes() const { return changes_; }
    void clear();

private:
    void bound();

    std::deque<AlarmEntry> entries_;
    std::uint64_t nextId_ = 1;
    std::uint64_t changes_ = 0;
};
