// View > Alarms: the active alarms and the cleared ones that wait for an
// acknowledgement, newest last, with their times, sensor, channel, value and
// limit; Acknowledge takes the selected ones, Acknowledge all every one.
#include "channels/channel_windows.h"
#include "channels/window_channels.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <ctime>
#include <memory>
#include <set>

namespace {

const char* const kHeaders[] = {"State", "Raised", "Sensor",  "Channel",     "Alarm",
                                "Value", "Limit",  "Cleared", "Acknowledged"};

// Formats a time as local calendar time in 19 characters, like YYYY-MM-DD HH:MM:SS, which fits the
// 32-byte buffer; localtime_r fills this call's own struct rather than a shared one.
QString TimeText(std::chrono::system_clock::time_point time)
{
    const std::time_t t = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return QString::fromLatin1(text);
}

// The alarm kind as an upper-case word; a kind outside the three cases leaves its cell empty.
QString KindText(const AlarmEvent& e)
{
    switch (e.kind) {
    case AlarmKind::High: return QStringLiteral("HIGH");
    case AlarmKind::Low: return QStringLiteral("LOW");
    case AlarmKind::Stale: return QStringLiteral("STALE");
    }
    return {};
}

// A stale alarm's value is shown as seconds with one decimal, so 12.34 becomes "12.3 s"; the other
// kinds use the engineering format of the settings carried in the event.
QString ValueText(const AlarmEvent& e)
{
    if (e.kind == AlarmKind::Stale)
        return QString::number(e.value, 'f', 1) + QStringLiteral(" s");
    return QString::fromStdString(FormatEngineering(e.settings, e.value));
}

// Split the same way as ValueText, but a stale limit is printed by SettingNumberText rather than
// with one fixed decimal.
QString LimitText(const AlarmEvent& e)
{
    if (e.kind == AlarmKind::Stale)
        return QString::fromStdString(SettingNumberText(e.limit)) + QStringLiteral(" s");
    return QString::fromStdString(FormatEngineering(e.settings, e.limit));
}

struct AlarmsView {
    QTableWidget* table = nullptr;
    // The list's change count the table was last drawn from. It starts at the largest 64-bit
    // value, so it differs from a count such as 0 and the first refresh draws.
    std::uint64_t shownChanges = ~std::uint64_t{0};

    void refresh()
    {
        const AlarmList& list = WindowAlarmList();
        // If nothing has changed, the table and the user's selection in it are left alone.
        if (list.changes() == shownChanges)
            return;
        shownChanges = list.changes();
        // Rows are rebuilt in place, so the selection is remembered by alarm id, which every cell
        // carries in UserRole, and not by row number, since rows move or vanish.
        std::set<std::uint64_t> selected;
        for (const QTableWidgetItem* item : table->selectedItems())
            selected.insert(item->data(Qt::UserRole).toULongLong());
        table->setRowCount(static_cast<int>(list.entries().size()));
        int row = 0;
        for (const AlarmEntry& entry : list.entries()) {
            const AlarmEvent& e = entry.raised;
            // The texts follow kHeaders order. The Sensor cell reads as "3 (name)", and a stale
            // alarm shows "-" for its channel.
            const QString texts[] = {
                entry.active() ? QStringLiteral("ACTIVE") : QStringLiteral("cleared"),
                TimeText(e.time),
                QStringLiteral("%1 (%2)").arg(e.slot).arg(QString::fromStdString(e.sensor)),
                e.kind == AlarmKind::Stale ? QStringLiteral("-")
                                           : QString::fromStdString(e.channelName),
                KindText(e),
                ValueText(e),
                LimitText(e),
                entry.cleared ? TimeText(entry.cleared->time) : QString(),
                entry.acknowledged ? QStringLiteral("yes") : QStringLiteral("no")};
            for (int col = 0; col < static_cast<int>(std::size(texts)); ++col) {
                // setItem deletes the item the cell held before; the entry id on each new item
                // maps a selection back to its alarm.
                auto* item = new QTableWidgetItem(texts[col]);
                item->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(entry.id));
                // Active alarms get the same tinted background as alarm tiles in the channel
                // values window.
                if (entry.active())
                    item->setBackground(QColor(0xFF, 0xC8, 0xC8));
                table->setItem(row, col, item);
            }
            if (selected.count(entry.id) != 0)
                table->selectRow(row);
            ++row;
        }
    }

    void acknowledgeSelected()
    {
        // Ids go into a set because every cell of a selected row carries the same id, so a fully
        // selected row is acknowledged once, not nine times.
        std::set<std::uint64_t> ids;
        for (const QTableWidgetItem* item : table->selectedItems())
            ids.insert(item->data(Qt::UserRole).toULongLong());
        for (const std::uint64_t id : ids)
            WindowAlarmList().acknowledge(id);
        RefreshWindowAlarmCount();
        refresh();
    }
};

} // namespace

// The buttons and the refresh timer share the view through the shared_ptr, which lives as long as
// those connections, that is, as long as the window.
QDialog* MakeAlarmsWindow(QWidget* parent)
{
    QVBoxLayout* layout = nullptr;
    QDialog* window =
        MakeLiveWindow(parent, "ALARMS_WINDOW", QStringLiteral("Alarms"), 900, 360, layout);
    auto view = std::make_shared<AlarmsView>();
    view->table = new QTableWidget(0, static_cast<int>(std::size(kHeaders)), window);
    view->table->setObjectName(QStringLiteral("ALARMS_LIST"));
    view->table->setAccessibleName(QStringLiteral("alarms"));
    view->table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->table->setSelectionBehavior(QAbstractItemView::SelectRows);
    QStringList headers;
    for (const char* h : kHeaders)
        headers << QString::fromLatin1(h);
    view->table->setHorizontalHeaderLabels(headers);
    view->table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->table->verticalHeader()->setVisible(false);
    layout->addWidget(view->table);
    QDialogButtonBox* buttons = AddCloseButton(window, layout);
    QPushButton* acknowledge =
        buttons->addButton(QStringLiteral("&Acknowledge"), QDialogButtonBox::ActionRole);
    acknowledge->setObjectName(QStringLiteral("ALARMS_ACKNOWLEDGE"));
    QPushButton* all =
        buttons->addButton(QStringLiteral("Acknowledge a&ll"), QDialogButtonBox::ActionRole);
    all->setObjectName(QStringLiteral("ALARMS_ACKNOWLEDGE_ALL"));
    QObject::connect(acknowledge, &QPushButton::clicked, window,
                     [view] { view->acknowledgeSelected(); });
    // Acknowledge all works on the list directly, whatever is selected, then redraws the same way
    // acknowledgeSelected does.
    QObject::connect(all, &QPushButton::clicked, window, [view] {
        WindowAlarmList().acknowledgeAll();
        RefreshWindowAlarmCount();
        view->refresh();
    });
    // The table is drawn now and on every tick while the window is open; when the list is
    // unchanged, a tick costs only the count check.
    RefreshWhileOpen(window, [view] { view->refresh(); });
    return window;
}
