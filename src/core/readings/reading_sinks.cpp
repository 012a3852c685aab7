#include "core/readings/reading_sinks.h"

#include "core/runtime/clock.h"

#include <algorithm>

SinkList::SinkList(const Clock& clock) : clock_(&clock)
{
    sinks_.reserve(kMaxSinks);
}

// A sink may detach itself or others while it is called: each call walks a
// copy of the list, taken on the stack so that a reading costs no allocation,
// and once the list has changed, calls only the sinks still attached.
template <typename Call> void SinkList::forEach(Call call)
{
    std::array<ReadingSink*, kMaxSinks> copy{};
    const std::size_t count = sinks_.size();
    std::copy(sinks_.begin(), sinks_.end(), copy.begin());
    const std::uint64_t changes = changes_;
    for (std::size_t i = 0; i < count; ++i) {
        if (changes_ == changes || attached(*copy[i]))
            call(*copy[i]);
    }
}

bool SinkList::attach(ReadingSink& sink)
{
    if (attached(sink))
        return true;
    if (sinks_.size() >= kMaxSinks)
        return false;
    sinks_.push_back(&sink);
    ++changes_;
    return true;
}

void SinkList::detach(ReadingSink& sink)
{
    if (std::erase(sinks_, &sink) > 0)
        ++changes_;
}

void SinkList::detachAll()
{
    sinks_.clear();
    ++changes_;
}

bool SinkList::attached(const ReadingSink& sink) const
{
    return std::find(sinks_.begin(), sinks_.end(), &sink) != sinks_.end();
}

void SinkList::publishReading(const Reading& reading)
{
    forEach([&](ReadingSink& sink) { sink.takeReading(reading); });
}

void SinkList::publishLinkEvent(int slot, LinkEventKind kind, std::string detail)
{
    const LinkEvent event{slot, kind, std::move(detail), clock_->now()};
    forEach([&](ReadingSink& sink) { sink.takeLinkEvent(event); });
}

void SinkList::start()
{
    forEach([](ReadingSink& sink) { sink.cycleStarts(); });
}

void SinkList::catchUp(bool final)
{
    forEach([&](ReadingSink& sink) { sink.catchUp(final); });
}
