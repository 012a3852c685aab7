// View > Channel values: one sensor's channels in large digits, each with its
// name, unit and alarm state in words, readable from a distance; refreshed
// four times a second from the alarm sink's latest readings.
#include "channels/channel_windows.h"
#include "channels/window_channels.h"

#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QFontDatabase>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <array>
#include <memory>

namespace {

// Tiles per grid row: tile i goes to row i / 4, column i % 4, so the sixth tile (i = 5) sits at
// row 1, column 1.
constexpr int kTileColumns = 4;

struct Tile {
    QFrame* frame = nullptr;
    QLabel* name = nullptr;
    QLabel* value = nullptr;
    QLabel* state = nullptr;
};

// This state is shared by the sensor box and the refresh timer; slot is 1-based and matches the
// box's first entry.
struct ValuesView {
    QComboBox* sensor = nullptr;
    QWidget* area = nullptr;
    QGridLayout* tiles = nullptr;
    std::array<Tile, kChannelCount> tile{};
    std::array<int, kChannelCount> channelOf{}; // the channel each tile shows, 0: none
    int slot = 1;

    // Every tile is made once, in grid order; refresh only fills, recolors, shows or hides them.
    void build(QWidget* parent)
    {
        QFont large = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        large.setPointSize(28);
        large.setBold(true);
        for (int i = 0; i < kChannelCount; ++i) {
            Tile& t = tile[static_cast<std::size_t>(i)];
            t.frame = new QFrame(parent);
            t.frame->setFrameShape(QFrame::StyledPanel);
            t.frame->setAutoFillBackground(true);
            auto* box = new QVBoxLayout(t.frame);
            t.name = new QLabel(t.frame);
            t.value = new QLabel(t.frame);
            t.value->setFont(large);
            t.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Object names number tiles by position, not by channel: when channels are skipped,
            // CHANNEL_VALUE_1 can show channel 5.
            t.value->setObjectName(QStringLiteral("CHANNEL_VALUE_%1").arg(i + 1));
            t.state = new QLabel(t.frame);
            t.state->setObjectName(QStringLiteral("CHANNEL_STATE_%1").arg(i + 1));
            box->addWidget(t.name);
            box->addWidget(t.value);
            box->addWidget(t.state);
            tiles->addWidget(t.frame, i / kTileColumns, i % kTileColumns);
        }
    }

    // Reads the slot's sensor settings and latest raw readings, then fills tiles from the first
    // on. If only channels 2 and 7 are set, the first two tiles show them; a sensor without
    // settings shows every channel with default settings.
    void refresh()
    {
        const std::string sensorName = WindowSensorName(slot);
        const SensorChannels* settings = WindowChannels().sensor(sensorName);
        std::array<std::int16_t, 16> raw{};
        const bool read = WindowAlarms().latest(slot, raw);
        int shown = 0;
        for (int n = 1; n <= kChannelCount; ++n) {
            const ChannelSettings none;
            const ChannelSettings& c =
                settings != nullptr ? settings->channels[static_cast<std::size_t>(n - 1)] : none;
            if (settings != nullptr && !c.anything())
                continue; // a sensor with settings shows the channels it names
            Tile& t = tile[static_cast<std::size_t>(shown++)];
            const QString label = QString::fromStdString(
                ChannelLabel(c, n) + (c.unit.empty() ? std::string() : " (" + c.unit + ")"));
            const QString value =
                read ? QString::fromStdString(
                           FormatNumber(c.engineering(raw[std::size_t(n - 1)]), c.shownDecimals()))
                     : QStringLiteral("-");
            // Without a reading, the value is "-" and the state "no reading". HIGH and LOW get "
            // alarm" appended and a tinted tile, STALE gets a longer phrase, and any other word is
            // shown as it comes.
            const std::string word =
                read ? ChannelStateWord(WindowAlarms(), slot, n) : "no reading";
            const bool alarm = word == "HIGH" || word == "LOW";
            QString state = QString::fromStdString(word);
            if (alarm)
                state = QString::fromStdString(word + " alarm");
            else if (word == "STALE")
                state = QStringLiteral("STALE: no recent reading");
            t.name->setText(label);
            t.value->setText(value);
            t.state->setText(state);
            // Screen readers get the channel label as the name and the state as the description.
            t.value->setAccessibleName(label);
            t.value->setAccessibleDescription(state);
            // The palette starts from the parent's each time, so a tile whose alarm has cleared
            // returns to normal colors.
            QPalette palette = t.frame->parentWidget()->palette();
            if (alarm) {
                palette.setColor(QPalette::Window, QColor(0xFF, 0xC8, 0xC8));
                palette.setColor(QPalette::WindowText, Qt::black);
            }
            t.frame->setPalette(palette);
            t.frame->setVisible(true);
        }
        // Tiles past the last shown channel are hidden, which matters after switching from a
        // sensor with more channels set.
        for (int i = shown; i < kChannelCount; ++i)
            tile[static_cast<std::size_t>(i)].frame->setVisible(false);
    }
};

} // namespace

QDialog* MakeChannelValuesWindow(QWidget* parent)
{
    QVBoxLayout* layout = nullptr;
    QDialog* window = MakeLiveWindow(parent, "CHANNEL_VALUES_WINDOW",
                                     QStringLiteral("Channel values"), 900, 620, layout);
    auto view = std::make_shared<ValuesView>();
    auto* form = new QFormLayout;
    view->sensor = new QComboBox(window);
    view->sensor->setObjectName(QStringLiteral("CHANNEL_VALUES_SENSOR"));
    // Eight slots, listed as "slot: name"; entry index i selects slot i + 1.
    for (int s = 1; s <= 8; ++s)
        view->sensor->addItem(
            QStringLiteral("%1: %2").arg(s).arg(QString::fromStdString(WindowSensorName(s))));
    form->addRow(QStringLiteral("&Sensor:"), view->sensor);
    layout->addLayout(form);
    view->area = new QWidget(window);
    view->tiles = new QGridLayout(view->area);
    view->build(view->area);
    layout->addWidget(view->area, 1);
    AddCloseButton(window, layout);
    // A newly chosen sensor is drawn at once, without waiting for the next tick.
    QObject::connect(view->sensor, &QComboBox::currentIndexChanged, window, [view](int index) {
        view->slot = index + 1;
        view->refresh();
    });
    RefreshWhileOpen(window, [view] { view->refresh(); });
    return window;
}
