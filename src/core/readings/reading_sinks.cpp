#include "core/readings/reading_sinks.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<ReadingSink*>& Sinks()
{
    static std::vector<ReadingSink*> sinks;
    return sinks;
}

// A sink may detach itself or others while it is called: each call walks a
// copy of the list, taken on the stack so that a reading costs no allocation.
template <typename Call> void ForEachSink(Call call)
{
    std::array<ReadingSink*, kMaxSinks> copy{};
    const std::size_t count = Sinks().size();
    std::copy(Sinks().begin(), Sinks().end(), copy.begin());
    for (std::size_t i = 0; i < count; ++i) {
        if (SinkAttached(*copy[i]))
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
    return true;
}

void DetachSink(ReadingSink& sink)
{
    std::erase(Sinks(), &sink);
}

void DetachAllSinks()
{
    Sinks().clear();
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
