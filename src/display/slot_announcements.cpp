/*
 * Speaks sensor events through Announce, naming the slot and, when its sensor display panel has
 * one, the sensor's name. For example, slot 3 named Pump 2 gives "Sensor 3, Pump 2: values stale,
 * …". FileAnnouncements passes on only output-file error and resume events.
 */
#include "display/slot_announcements.h"

#include "link/link_state.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/announcements.h"
#include "ui/platform/ui_platform.h"

namespace {

class FileAnnouncements final : public ReadingSink {
public:
    void takeReading(const Reading& /*reading*/) override {}

    void takeLinkEvent(const LinkEvent& event) override
    {
        if (event.kind == LinkEventKind::FileError || event.kind == LinkEventKind::FileResumed)
            AnnounceSlot(event.slot, event.detail);
    }
};

} // namespace

void AnnounceSlot(int slot, const std::string& what)
{
    // Slot 0 and slots that are not link slots are never announced.
    if (!IsLinkSlot(slot) || slot < 1)
        return;
    std::string name;
    GetCtrlVal(Panels().sensorDisplay[static_cast<std::size_t>(slot)], PAGEPC4_NAME, name);
    QString text = QStringLiteral("Sensor %1").arg(slot);
    if (!name.empty())
        text += QStringLiteral(", ") + QString::fromStdString(name);
    Announce(text + QStringLiteral(": ") + QString::fromStdString(what));
}

ReadingSink& FileAnnouncementSink()
{
    static FileAnnouncements sink;
    return sink;
}
