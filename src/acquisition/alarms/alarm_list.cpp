/*
 * Lists alarm entries oldest first in a deque. take appends each raise with the next id and marks
 * the newest matching active entry cleared, and an entry that is both cleared and acknowledged
 * leaves the list. bound keeps the list within kLimit. Every call that can change the list counts
 * one change, even when it changes nothing.
 */
#include "acquisition/alarms/alarm_list.h"

#include <algorithm>

namespace {

bool SameAlarm(const AlarmEvent& a, const AlarmEvent& b)
{
    return a.slot == b.slot && a.channel == b.channel && a.kind == b.kind;
}

} // namespace

void AlarmList::take(const AlarmEvent& event)
{
    ++changes_;
    if (event.raised) {
        entries_.push_back(AlarmEntry{nextId_++, event, std::nullopt, false});
        bound();
        return;
    }
    // Searching from the newest entry means the most recent active raise of the same slot, channel
    // and kind is the one cleared. A clear that matches nothing changes no entry.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (!it->active() || !SameAlarm(it->raised, event))
            continue;
        it->cleared = event;
        if (it->acknowledged)
            entries_.erase(std::next(it).base());
        return;
    }
}

bool AlarmList::acknowledge(std::uint64_t id)
{
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [id](const AlarmEntry& e) { return e.id == id; });
    if (it == entries_.end())
        return false;
    ++changes_;
    it->acknowledged = true;
    if (!it->active())
        entries_.erase(it);
    return true;
}

void AlarmList::acknowledgeAll()
{
    ++changes_;
    // Cleared entries go first, because acknowledging them would remove them anyway; the entries
    // left are all active.
    std::erase_if(entries_, [](const AlarmEntry& e) { return !e.active(); });
    for (AlarmEntry& e : entries_)
        e.acknowledged = true;
}

std::size_t AlarmList::activeCount() const
{
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(),
                                                  [](const AlarmEntry& e) { return e.active(); }));
}

std::size_t AlarmList::unacknowledgedCount() const
{
    return static_cast<std::size_t>(std::count_if(
        entries_.begin(), entries_.end(), [](const AlarmEntry& e) { return !e.acknowledged; }));
}

void AlarmList::clear()
{
    ++changes_;
    entries_.clear();
}

void AlarmList::bound()
{
    // The first pass erases cleared entries only, oldest first, and stops as soon as the size is
    // within kLimit.
    for (auto it = entries_.begin(); entries_.size() > kLimit && it != entries_.end();)
        it = it->active() ? std::next(it) : entries_.erase(it);
    // Still too many: all active; the oldest go.
    while (entries_.size() > kLimit)
        entries_.pop_front();
}
