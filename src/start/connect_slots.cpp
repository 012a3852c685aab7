/*
 * Tries slots 1 up to kLinkSlots - 1 in turn, skipping any whose active flag is not 1. Each slot
 * is opened through its transport and its sensor is checked. The prompts object hears of every
 * step and decides what happens after a failure. currentSlot is set to the slot before the open
 * and the check, which get only the shared LinkState.
 */
#include "start/connect_slots.h"

#include "acquisition/session.h"
#include "link/exchange.h"
#include "link/slot_transport.h"

bool ConnectSlots(AcquisitionSession& session, StartPrompts& prompts, ConnectPolicy policy,
                  std::array<bool, 9>& leftOut)
{
    LinkState& links = session.links();
    leftOut.fill(false);
    for (int slot = 1; slot < kLinkSlots; ++slot) {
        SlotLink& link = session.slot(slot);
        if (link.active != 1)
            continue;
        prompts.tryingSlot(slot);
        links.currentSlot = slot;
        const SlotTransport* transport = TransportOf(links, slot);
        if (transport != nullptr)
            transport->open(links);
        // A slot with no transport counts as unopened, and so does one whose open leaves
        // lastLinkStatus below 0.
        const bool opened = transport != nullptr && links.lastLinkStatus >= 0;
        // When checkUnopenedLinks is false, an unopened link skips CheckSensor and counts as not
        // answering.
        const bool answered = (opened || policy.checkUnopenedLinks) && CheckSensor(links) == 1;
        prompts.slotChecked(slot, answered, links.exchange.checkText);
        if (answered) {
            session.sinks().publishLinkEvent(slot, LinkEventKind::Connected,
                                             links.exchange.checkText);
            continue;
        }
        // Why the link did not open; a slot with no link has no such text.
        const std::string linkError =
            transport != nullptr && !opened ? links.linkErrorText : std::string();
        // A refusal returns false at once, leaving this slot active and the later slots untried.
        if (!prompts.goOnWithout(slot, linkError))
            return false;
        link.active = 0;
        leftOut[static_cast<std::size_t>(slot)] = true;
    }
    return true;
}
