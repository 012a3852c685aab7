// The connection step of a recording run's start, the same for the window
// and the recorder: every active slot of the session is opened through its
// transport and its sensor checked; a sensor that answers is announced to the
// session's sinks (LinkEventKind::Connected); for one that does not, whoever
// runs the start decides whether the run goes on without it. The window
// answers with its sensor panels and message boxes, the recorder from its
// command line and event log.
#pragma once

#include <array>
#include <string>

class AcquisitionSession;

class StartPrompts {
public:
    virtual ~StartPrompts() = default;
    // The slot is tried: its link opens next.
    virtual void tryingSlot(int /*slot*/) {}
    // The slot's check ended: answered (with the check text) or not.
    virtual void slotChecked(int /*slot*/, bool /*answered*/, const std::string& /*checkText*/) {}
    // The slot's sensor did not answer. linkError: why its link did not
    // open (empty when it opened). True: the run goes on without it.
    virtual bool goOnWithout(int slot, const std::string& linkError) = 0;
};

struct ConnectPolicy {
    // The check also runs on a link that did not open (it then fails by
    // time-out), as the window's connection step does; the recorder does
    // not wait for a link that did not open.
    bool checkUnopenedLinks = false;
};

// Opens and checks every active slot 1..8 in turn. A slot the run goes on
// without leaves the run (its active flag 0) and is marked in leftOut.
// False when a prompt refused to go on (later slots are left untried).
[[nodiscard]] bool ConnectSlots(AcquisitionSession& session, StartPrompts& prompts,
                                ConnectPolicy policy, std::array<bool, 9>& leftOut);
