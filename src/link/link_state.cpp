#include "link/link_state.h"

#include "link/exchange.h"
#include "link/ports/serial_port.h"
#include "link/ports/tcp_client.h"

void SetLinkDefaults()
{
    LinkState& links = Links();
    links.currentSlot = 0;
    links.slot[0].comPort = 1;
    links.slot[0].baudRateIndex = 4;
    for (SlotLink& slot : links.slot)
        slot.connected = 0;
}

void ResetLinkState()
{
    DisconnectAllTCPServers();
    CloseAllComPorts();
    Links() = LinkState{};
    SetLinkDefaults();
    TheExchangeState() = ExchangeState{};
}
