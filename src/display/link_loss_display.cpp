/*
 * Shows lost and regained sensor links on each slot's panels, and raises an operator notice when
 * no sensor of the run is left. One LinkLossDisplay, reached through LinkLossDisplaySink, takes
 * link events. Lost records the time and place and writes a loss line; Connected writes a "back"
 * line and clears the notice; cycleStarts resets every slot from its active flag. The loss line is
 * a QLabel made on the summary panel when first needed and found again by object name. Each status
 * display's own tool tip is kept in a widget property so it can be put back.
 */
#include "display/link_loss_display.h"

#include "core/configuration/config_record.h"
#include "display/operator_notice.h"
#include "display/slot_announcements.h"
#include "display/value_displays.h"
#include "link/link_state.h"
#include "link/ports/com_port_paths.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/layout_scale.h"
#include "ui/platform/ui_access.h"
#include "ui/window_session.h"

#include <QDateTime>
#include <QLabel>

#include <array>

namespace {

// Only the time of day, without a date.
std::string ClockText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss")).toStdString();
}

// The object name by which LossLabel finds the label again after show has made it.
constexpr const char* kLossLabelName = "PAGEPC8_LINKLOSS";

// The loss line on the slot's summary panel, once it has been made.
QLabel* LossLabel(int slot)
{
    QWidget* summary = PanelWidget(Panels().sensorSummary[static_cast<std::size_t>(slot)]);
    return summary != nullptr ? summary->findChild<QLabel*>(QString::fromLatin1(kLossLabelName))
                              : nullptr;
}

// Slots 1 to kSensorSlots. takeLinkEvent and LinkLossText ignore slot 0 and anything above.
bool SensorSlot(int slot)
{
    return slot >= 1 && slot <= kSensorSlots;
}

class LinkLossDisplay final : public ReadingSink {
public:
    // Readings say nothing about links; only link events and cycle boundaries matter here.
    void takeReading(const Reading& /*reading*/) override {}

    void takeLinkEvent(const LinkEvent& event) override
    {
        if (!SensorSlot(event.slot))
            return;
        const auto i = static_cast<std::size_t>(event.slot);
        switch (event.kind) {
        case LinkEventKind::Lost: {
            // A lost slot counts as part of the run even when it was not active at the cycle
            // start, so the all-lost check sees it.
            inRun_[i] = true;
            lostAt_[i] = ClockText();
            lostWhere_[i] = SlotPlaceText(event.slot);
            show(event.slot, "Link lost at " + lostAt_[i] + ", " + lostWhere_[i]);
            // A loss may have taken the last active sensor, so the all-lost check runs after every
            // loss.
            noteWhetherAllLost();
            break;
        }
        // A stream that never started can also leave no active sensor.
        case LinkEventKind::StreamNotStarted: noteWhetherAllLost(); break;
        case LinkEventKind::Connected:
            inRun_[i] = true;
            // The status displays show the sensor's answer to its check, as
            // the start of the run showed it, in place of what its loss (or a
            // failed start) left there.
            ShowSlotStatus(event.slot, event.detail.c_str());
            // Only a slot that was shown lost gets a "Link back" line. Clearing lostAt_ keeps a
            // later Connected from writing it again.
            if (!lostAt_[i].empty()) {
                show(event.slot, "Link back at " + ClockText() + " (lost at " + lostAt_[i] + ", " +
                                     lostWhere_[i] + ")");
                lostAt_[i].clear();
            }
            // Any sensor coming back ends the all-lost state, so the notice goes.
            if (noticeShown_) {
                ClearOperatorNotice();
                noticeShown_ = false;
            }
            break;
        default: break;
        }
    }

    void cycleStarts() override
    {
        for (int s = 1; s <= kSensorSlots; ++s) {
            const auto i = static_cast<std::size_t>(s);
            // Slots active at the cycle start are the run's sensors; the others join the all-lost
            // check only when a loss marks them.
            inRun_[i] = SlotOf(s).active == 1;
            lostAt_[i].clear();
            // Empty text hides an existing loss line and puts the status tool tips back.
            show(s, {});
        }
        ClearOperatorNotice();
        noticeShown_ = false;
    }

    void catchUp(bool final) override
    {
        // Only the final catch-up clears the notice, so it stays up through the run while sensors
        // are lost.
        if (final && noticeShown_) {
            ClearOperatorNotice();
            noticeShown_ = false;
        }
    }

    void setRetrying(bool retrying) { retrying_ = retrying; }

private:
    // Returns at the first slot that is both in the run and active. The notice is shown only when
    // some slot is in the run and none of them is active: slots 1 and 3 in the run, both with
    // active not 1, give the notice; no slot in the run gives nothing.
    void noteWhetherAllLost()
    {
        bool any = false;
        for (int s = 1; s <= kSensorSlots; ++s) {
            const auto i = static_cast<std::size_t>(s);
            if (inRun_[i])
                any = true;
            if (inRun_[i] && SlotOf(s).active == 1)
                return;
        }
        if (!any)
            return;
        // retrying_ chooses between the waiting text and the stop-the-run text.
        ShowOperatorNotice(retrying_ ? kAllSensorsLostWaiting : kAllSensorsLostStopped);
        noticeShown_ = true;
    }

    // The line on the summary panel and the tool tips of both status displays.
    void show(int slot, const std::string& text)
    {
        const auto i = static_cast<std::size_t>(slot);
        const PanelRegistry& panels = Panels();
        QWidget* summary = PanelWidget(panels.sensorSummary[i]);
        QLabel* label = LossLabel(slot);
        // The label is made only when there is text to show, so a reset never creates one.
        if (label == nullptr && summary != nullptr && !text.empty()) {
            label = new QLabel(summary);
            label->setObjectName(QString::fromLatin1(kLossLabelName));
            label->setAccessibleName(QStringLiteral("link loss %1").arg(slot));
            // The rectangle is at design size and is scaled with the layout.
            label->setGeometry(uip::ScaledRect(QRect(186, 86, 200, 26)));
            label->setWordWrap(true);
            QFont font = label->font();
            font.setPointSizeF(font.pointSizeF() * 0.85);
            label->setFont(font);
        }
        if (!text.empty())
            AnnounceSlot(slot, text);
        if (label != nullptr) {
            label->setText(QString::fromStdString(text));
            label->setToolTip(label->text());
            label->setVisible(!text.empty());
        }
        const std::array<std::pair<int, int>, 2> statuses = {
            std::pair{panels.sensorDisplay[i], static_cast<int>(PAGEPC4_STATUS)},
            std::pair{panels.sensorSummary[i], static_cast<int>(PAGEPC8_STATUS)}};
        for (const auto& [panel, control] : statuses) {
            QWidget* status = ControlWidget(panel, control);
            if (status == nullptr)
                continue;
            // The first time a status display is touched, its own tool tip is saved in
            // quarvelToolTip. Clearing the text then restores that tip rather than leaving the
            // loss text.
            const QVariant kept = status->property("quarvelToolTip");
            if (!kept.isValid())
                status->setProperty("quarvelToolTip", status->toolTip());
            const QString original = status->property("quarvelToolTip").toString();
            status->setToolTip(text.empty() ? original : QString::fromStdString(text));
            // The accessible description is set even when empty, which clears a previous loss
            // text.
            status->setAccessibleDescription(QString::fromStdString(text));
        }
    }

    // Indexed by slot number; element 0 is not used.
    std::array<bool, 9> inRun_{};
    std::array<std::string, 9> lostAt_;
    std::array<std::string, 9> lostWhere_;
    bool noticeShown_ = false;
    // Starts true, so the notice offers the waiting text until SetLinkLossRetrying says otherwise.
    bool retrying_ = true;
};

// A function-local static: the sink and SetLinkLossRetrying share this one instance.
LinkLossDisplay& TheLinkLossDisplay()
{
    static LinkLossDisplay display;
    return display;
}

} // namespace

ReadingSink& LinkLossDisplaySink()
{
    return TheLinkLossDisplay();
}

void SetLinkLossRetrying(bool retrying)
{
    TheLinkLossDisplay().setRetrying(retrying);
}

std::string SlotPlaceText(int slot)
{
    const SlotLink& link = SlotOf(slot);
    // TCP gives host:port; every other protocol gives the device path of the slot's COM port.
    if (link.protocol == kProtocolTcp)
        return link.ipAddress + ":" + std::to_string(link.portNumber);
    return Links().serial.comPorts().devicePath(link.comPort);
}

std::string LinkLossText(int slot)
{
    // The text counts only while the label is visible; a hidden label left from a reset gives an
    // empty string.
    const QLabel* label = SensorSlot(slot) ? LossLabel(slot) : nullptr;
    return label != nullptr && !label->isHidden() ? label->text().toStdString() : std::string();
}
