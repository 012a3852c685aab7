// The channel settings in the window, on its real panels (offscreen): the
// Configure > Channels... editor refuses faults naming the field and saves
// whole; a damaged file is told once at start-up; a value display keeps its
// raw value and tells name, unit, engineering value and alarm state, coloured
// while in alarm; the status line counts alarms; View > Alarms lists them
// until acknowledged; View > Channel values shows them in words.
#include "acquisition/events/event_log.h"
#include "app/startup.h"
#include "channels/channel_windows.h"
#include "channels/window_channels.h"
#include "core/channels/channel_file.h"
#include "core/runtime/program_layout.h"
#include "display/value_displays.h"
#include "support/scripted_dialogs.h"
#include "support/test_files.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_access.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each channel is scaled to 0..1 and linearised: divided by 12.92 up to 0.03928, otherwise raised
// to the 2.4 power curve. The channels are then weighted 0.2126, 0.7152 and 0.0722, so white gives
// 1 and black 0.
double Luminance(QColor c)
{
    const auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// The brighter luminance plus 0.05 is divided by the darker plus 0.05, so argument order does not
// matter. Black and white give 1.05 / 0.05 = 21.
double Contrast(QColor a, QColor b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class ChannelsWindowTest : public ::testing::Test {
protected:
    // The program directory is the temporary directory, so the channel file is read from and saved
    // to it. The channel menu items are added only after start-up, once the main panel exists.
    void start()
    {
        ProgramLayout layout;
        layout.resourceDirectory = QCoreApplication::applicationDirPath().toStdString();
        layout.programDirectory = directory_.path();
        ASSERT_EQ(StartQuarvel(layout), 1);
        InstallChannelMenuItems();
        started_ = true;
    }
    // Shutdown runs only if start() reached its last step, since a failed assertion inside start
    // returns early. The layout is reset either way.
    void TearDown() override
    {
        if (started_)
            ShutDownQuarvel();
        ResetProgramLayout();
    }
    // Finds the menu by object name under the main panel, then the item inside it. Returns null if
    // either is absent.
    static QAction* Item(const char* menu, const char* name)
    {
        auto* m = PanelWidget(Panels().mainPanel)->findChild<QMenu*>(menu);
        return m != nullptr ? m->findChild<QAction*>(name) : nullptr;
    }
    static void SetCell(QTableWidget* grid, int row, int col, const char* text)
    {
        grid->setItem(row, col, new QTableWidgetItem(QString::fromUtf8(text)));
    }
    static void Ok(QDialog* panel)
    {
        // Clicking OK runs the same check-and-save path as the operator does. The dialog must have
        // a button box with an OK button.
        panel->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    }
    std::string channelsPath() const { return directory_.file(kChannelsFile); }

    TemporaryDirectory directory_;
    bool started_ = false;
};

TEST_F(ChannelsWindowTest, theEditorRefusesFaultsNamingTheFieldAndSavesWhole)
{
    ASSERT_NO_FATAL_FAILURE(start());
    QAction* item = Item("MENUBAR_CONFIGURE", "MENUBAR_CONFIGURE_CHANNELS");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "&Channels...");
    item->trigger();
    auto* panel = PanelWidget(Panels().mainPanel)->findChild<QDialog*>("CHANNELS_PANEL");
    ASSERT_NE(panel, nullptr);
    auto* sensor = panel->findChild<QComboBox*>("CHANNELS_SENSOR");
    auto* grid = panel->findChild<QTableWidget*>("CHANNELS_GRID");
    ASSERT_NE(sensor, nullptr);
    ASSERT_NE(grid, nullptr);
    // Setting the editable combo's text does not commit it; emitting editingFinished on its line
    // edit does. After that, the rows below belong to sensor Pump.
    sensor->setCurrentText("Pump");
    emit sensor->lineEdit()->editingFinished();
    SetCell(grid, 0, 0, "Pressure");
    SetCell(grid, 0, 1, "bar");
    SetCell(grid, 0, 2, "0,01"); // Gain
    SetCell(grid, 0, 5, "9");    // Low
    SetCell(grid, 0, 6, "1.5");  // High
    {
        // Two messages are scripted. The comma gain is refused first, and only after it is
        // corrected is Low 9 against High 1.5 reported. Each refusal keeps the panel open, writes
        // nothing and moves the grid's current cell to the field it names.
        ScriptedDialogs dialogs;
        dialogs.expectMessage();
        dialogs.expectMessage();
        Ok(panel);
        SetCell(grid, 0, 2, "0.01");
        Ok(panel);
        ASSERT_EQ(dialogs.shown().size(), 2u);
        EXPECT_EQ(dialogs.shown()[0].text,
                  "Sensor Pump, DATA1 Gain: \"0,01\" is not a number.\nNothing was saved.");
        EXPECT_EQ(dialogs.shown()[1].text,
                  "Sensor Pump, DATA1 Low: must be below High (1.5).\nNothing was saved.");
        EXPECT_EQ(grid->currentRow(), 0);
        EXPECT_EQ(grid->currentColumn(), 5); // the field named
    }
    // No file exists after both refusals, so nothing partial was saved.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(channelsPath())));
    EXPECT_TRUE(panel->isVisible());

    // Low and High are swapped so Low 1.5 is below High 9, and a stale-after time of 5 goes in
    // with them.
    SetCell(grid, 0, 5, "1.5");
    SetCell(grid, 0, 6, "9");
    panel->findChild<QLineEdit*>("CHANNELS_STALE_AFTER")->setText("5");
    Ok(panel);
    ChannelTable saved;
    std::string error;
    ASSERT_EQ(ReadChannelFile(channelsPath(), saved, error), ChannelFileStatus::Read) << error;
    // The saved file must equal the table the running program uses, so saving updates both. Row 0
    // became DATA1 of Pump, read back as channel 1.
    EXPECT_EQ(saved, WindowChannels());
    const ChannelSettings* c = saved.channel("Pump", 1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name, "Pressure");
    EXPECT_DOUBLE_EQ(*c->gain, 0.01);
    EXPECT_DOUBLE_EQ(*c->low, 1.5);
    EXPECT_DOUBLE_EQ(*saved.sensor("Pump")->staleAfter, 5.0);
}

TEST_F(ChannelsWindowTest, aDamagedFileIsToldOnceAndTheProgramRunsOnWithout)
{
    // The file is written before start-up so its fault is met while loading: "high" is not a
    // number for DATA1 High.
    WriteFileBytes(channelsPath(), "[CHANNELS Pump]\r\nDATA1 High = high\r\n");
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(WindowChannels().empty());
    // Log lines carrying the fault text are counted; exactly one means start-up reported the
    // damage once.
    int told = 0;
    for (const EventRecord& e : WindowEventLog().recent())
        told += e.line.find("DATA1 High: \"high\" is not a number") != std::string::npos ? 1 : 0;
    EXPECT_EQ(told, 1);
    QDialog* panel = ShowChannelsPanel();
    auto* fault = panel->findChild<QLabel*>("CHANNELS_FAULT");
    ASSERT_NE(fault, nullptr);
    EXPECT_TRUE(fault->text().contains("Saving replaces it"));
}

TEST_F(ChannelsWindowTest, alarmsColourTheValueDisplayAndAreCountedListedAndAcknowledged)
{
    // Gain 0.01 and High 9.0 make raw 952 read as 9.52 bar, above the limit. A deadband of 0.1
    // means the alarm clears only below 8.90.
    WriteFileBytes(channelsPath(), "[CHANNELS Pump]\r\nDATA1 Name = \"Pressure\"\r\n"
                                   "DATA1 Unit = \"bar\"\r\nDATA1 Gain = 0.01\r\n"
                                   "DATA1 High = 9.0\r\nDATA1 Deadband = 0.1\r\n");
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_FALSE(WindowChannels().empty()) << WindowChannelsFault();
    // The stepped clock drives value-display time. ClockBack puts the default back whenever the
    // test leaves, including after a failed assertion.
    SteppedClock clock;
    SetValueDisplayClock(&clock);
    struct ClockBack {
        ~ClockBack() { SetValueDisplayClock(nullptr); }
    } clockBack;
    AcquisitionSession& session = WindowSession();
    session.record().sensorName[1] = "Pump";
    session.slot(1).active = 1;
    session.sinks().start();
    // Each reading sets only DATA1 of slot 1, advances the clock one second and lets the sinks
    // catch up, so the displays show it before the checks.
    const auto give = [&](std::int16_t data1) {
        Reading r;
        r.slot = 1;
        r.values[0] = data1;
        session.sinks().publishReading(r);
        clock.advance(1.0);
        session.sinks().catchUp(false);
    };
    give(952);

    const int panel = Panels().sensorDisplay[1];
    QWidget* display = ControlWidget(panel, PAGEPC4_DATA(1));
    ASSERT_NE(display, nullptr);
    int shown = 0;
    GetCtrlVal(panel, PAGEPC4_DATA(1), shown);
    EXPECT_EQ(shown, 952); // the raw value, as before
    EXPECT_EQ(display->accessibleDescription(),
              "Pressure: 9.52 bar (raw 952); HIGH alarm: above High 9.00 bar");
    EXPECT_TRUE(display->toolTip().contains("HIGH alarm")) << display->toolTip().toStdString();
    int background = 0;
    GetCtrlAttribute(panel, PAGEPC4_DATA(1), ATTR_TEXT_BGCOLOR, background);
    EXPECT_EQ(background, kAlarmBackground);
    // The text colour must reach 4.5:1 against the alarm background.
    EXPECT_GE(Contrast(display->palette().color(QPalette::WindowText), QColor(QRgb(background))),
              4.5);
    // A channel without settings stays as the panel made it.
    EXPECT_TRUE(ControlWidget(panel, PAGEPC4_DATA(2))->accessibleDescription().isEmpty());

    auto* count = PanelWidget(Panels().mainPanel)->window()->findChild<QLabel*>("ALARM_COUNT");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), "Alarms: 1 active, 1 to acknowledge");

    QDialog* values = ShowChannelValuesWindow();
    EXPECT_EQ(values->findChild<QLabel*>("CHANNEL_VALUE_1")->text(), "9.52");
    EXPECT_EQ(values->findChild<QLabel*>("CHANNEL_STATE_1")->text(), "HIGH alarm");

    give(880); // back inside by more than the deadband
    // 880 × 0.01 = 8.80 lies below 9.00 − 0.1 = 8.90, so the alarm clears and the background
    // leaves the alarm colour, but the alarm still waits for acknowledgement.
    GetCtrlAttribute(panel, PAGEPC4_DATA(1), ATTR_TEXT_BGCOLOR, background);
    EXPECT_NE(background, kAlarmBackground);
    EXPECT_EQ(display->accessibleDescription(), "Pressure: 8.80 bar (raw 880); within limits");
    EXPECT_EQ(count->text(), "Alarms: 0 active, 1 to acknowledge");

    QDialog* alarms = ShowAlarmsWindow();
    auto* list = alarms->findChild<QTableWidget*>("ALARMS_LIST");
    ASSERT_EQ(list->rowCount(), 1);
    // The row keeps the value at which the alarm was raised (9.52) and the limit, while its state
    // now reads cleared.
    EXPECT_EQ(list->item(0, 0)->text(), "cleared");
    EXPECT_EQ(list->item(0, 3)->text(), "Pressure");
    EXPECT_EQ(list->item(0, 5)->text(), "9.52 bar");
    EXPECT_EQ(list->item(0, 6)->text(), "9.00 bar");
    // Acknowledging the selected row removes it. With nothing active or pending, the status line
    // becomes empty.
    list->selectRow(0);
    alarms->findChild<QPushButton*>("ALARMS_ACKNOWLEDGE")->click();
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_EQ(count->text(), "");

    int logged = 0;
    // Two log lines name both sensor 1 and Pressure: one when the alarm rose and one when it
    // cleared.
    for (const EventRecord& e : WindowEventLog().recent())
        logged += e.line.find("Sensor 1") != std::string::npos &&
                          e.line.find("Pressure") != std::string::npos
                      ? 1
                      : 0;
    EXPECT_EQ(logged, 2); // the raise and the clear
    session.sinks().catchUp(true);
}

} // namespace
