#include "core/readings/reading_sinks.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

std::vector<ReadingSink*>& Sinks()
{
    static std::vector<ReadingSink*> sinks;
    return sinks;
}

// Counts the changes to the list of sinks.
std::uint64_t& SinkChanges()
{
    static std::uint64_t changes = 0;
    return changes;
}

// A sink may detach itself or others while it is called: each call walks a
// copy of the list, taken on the stack so that a reading costs no allocation,
// and once the list has changed, calls only the sinks still attached.
template <typename Call> void ForEachSink(Call call)
{
    std::array<ReadingSink*, kMaxSinks> copy{};
    const std::size_t count = Sinks().size();
    std::copy(Sinks().begin(), Sinks().end(), copy.begin());
    const std::uint64_t changes = SinkChanges();
    for (std::size_t i = 0; i < count; ++i) {
        if (SinkChanges() == changes || SinkAttached(*copy[i]))
            call(*copy[i]);
    }
}

} // namespace

bool AttachSink(ReadingSink& sink)
{
    if (SinkAttached(sink))
        return true;
    if (Sinks().size() >= kMaxSinks)
        return false;
    Sinks().push_back(&sink);
    ++SinkChanges();
    return true;
}

void DetachSink(ReadingSink& sink)
{
    if (std::erase(Sinks(), &sink) > 0)
        ++SinkChanges();
}

void DetachAllSinks()
{
    Sinks().clear();
    ++SinkChanges();
}

bool SinkAttached(const ReadingSink& sink)
{
    const auto& sinks = Sinks();
    return std::find(sinks.begin(), sinks.end(), &sink) != sinks.end();
}

void PublishReading(const Reading& reading)
{
    ForEachSink([&](ReadingSink& sink) { sink.takeReading(reading); });
}

void PublishLinkEvent(int slot, LinkEventKind kind, std::string detail)
{
    const LinkEvent event{slot, kind, std::move(detail), std::chrono::system_clock::now()};
    ForEachSink([&](ReadingSink& sink) { sink.takeLinkEvent(event); });
}

void StartSinks()
{
    ForEachSink([](ReadingSink& sink) { sink.cycleStarts(); });
}

void CatchUpSinks(bool final)
{
    ForEachSink([&](ReadingSink& sink) { sink.catchUp(final); });
}
