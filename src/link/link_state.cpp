#include "link/link_state.h"

LinkState& Links()
{
    static LinkState state;
    return state;
}

SlotLink& SlotOf(int slot)
{
    return Links().slots[static_cast<std::size_t>(IsLinkSlot(slot) ? slot : 0)];
}

void SetLinkDefaults()
{
    LinkState& links = Links();
    links.currentSlot = 0;
    links.slots[0].comPort = 1;
    links.slots[0].baudRateIndex = 4;
    for (SlotLink& slot : links.slots)
        slot.connected = 0;
}
