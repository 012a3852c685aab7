// What the acquisition thread hands to the publisher's thread: readings,
// station events and the run's sensor names, in order, through a bounded
// list guarded by a mutex (the sink only appends and never waits on the
// network or the disk). Beyond the bound a reading is dropped and counted per
// sensor, so that its sequence number still goes by and subscribers see the gap.
#pragma once

#include "core/channels/channel_settings.h"
#include "core/readings/reading_sinks.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The run's sensor names and the channels its readings carry.
struct PublisherNames {
    std::array<std::string, 9> names{}; // by slot 1 to 8
    std::array<bool, 16> channels{};    // channel n + 1 goes into "values"
    // Each sensor's channel settings (a copy: the window may edit its table
    // meanwhile); none: no "eng" and no meta message.
    std::array<std::optional<SensorChannels>, 9> settings{};
    bool withChannels = false;
};

struct PublisherItem {
    enum class Kind { Reading, Event, Names };
    Kind kind = Kind::Reading;
    int slot = 0;
    std::chrono::system_clock::time_point time;
    std::array<std::int16_t, kReadingValueCount> values{};
    std::string event;                           // Event: its name; Names: unused
    std::string text;                            // Event: its text
    std::shared_ptr<const PublisherNames> names; // Names
};

class PublisherHandOff {
public:
    static constexpr std::size_t kLimit = 200000;

    // False (and the reading counted) when the list is full.
    bool put(PublisherItem&& item)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (items_.size() >= kLimit && item.kind == PublisherItem::Kind::Reading) {
            ++dropped_[static_cast<std::size_t>(item.slot)];
            return false;
        }
        items_.push_back(std::move(item));
        return true;
    }
    // Swaps what waits into out (emptied first); dropped counts are added to droppedBySlot.
    void take(std::vector<PublisherItem>& out, std::array<std::uint64_t, 9>& droppedBySlot)
    {
        out.clear();
        std::lock_guard<std::mutex> lock(mutex_);
        out.swap(items_);
        for (std::size_t s = 0; s < dropped_.size(); ++s)
            droppedBySlot[s] += dropped_[s];
        dropped_ = {};
    }

private:
    std::mutex mutex_;
    std::vector<PublisherItem> items_;
    std::array<std::uint64_t, 9> dropped_{};
};
