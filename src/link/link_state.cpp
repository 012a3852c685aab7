/*
 * Builds, tears down and resets the link state. Construction applies the start-up defaults.
 * Destruction and ResetLinkState close every TCP conversation and serial port. A reset also clears
 * every slot record, the exchange and the request before applying the same defaults again.
 */
#include "link/link_state.h"

LinkState::LinkState(SinkList& sinkList, const Clock& clockUsed) : sinks(sinkList), clock(clockUsed)
{
    SetLinkDefaults(*this);
}

LinkState::~LinkState()
{
    DisconnectAllTCPServers(tcp);
    CloseAllComPorts(serial);
}

void SetLinkDefaults(LinkState& links)
{
    links.currentSlot = 0;
    links.slot[0].comPort = 1;
    links.slot[0].baudRateIndex = 4;
    for (SlotLink& slot : links.slot)
        slot.connected = 0;
}

void ResetLinkState(LinkState& links)
{
    DisconnectAllTCPServers(links.tcp);
    CloseAllComPorts(links.serial);
    links.slot = {};
    links.currentSlot = 0;
    links.lastLinkStatus = 0;
    links.linkErrorText.clear();
    links.exchange = ExchangeState{};
    links.request = {};
    SetLinkDefaults(links);
}
