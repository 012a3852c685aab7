// Configure > Channels...: the channel settings of one sensor at a time, its
// sixteen channels as rows, checked before anything is kept (numbers that
// parse, Low below High, a message naming the sensor and the field) and saved
// whole to Channels.cfg on OK.
#include "channels/channel_windows.h"
#include "channels/window_channels.h"
#include "core/channels/channel_file.h"
#include "ui/platform/ui_platform.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// Grid column indices, which also index kColumnNames; fault messages name a field as "DATA<n>
// <column>:" using these names.
enum Column { Name, Unit, Gain, Offset, Decimals, Low, High, Deadband, ColumnCount };
const char* const kColumnNames[ColumnCount] = {"Name",     "Unit", "Gain", "Offset",
                                               "Decimals", "Low",  "High", "Deadband"};

// An unset optional shows as an empty cell, which keep reads back as unset.
QString Number(const std::optional<double>& value)
{
    return value ? QString::fromStdString(SettingNumberText(*value)) : QString();
}

// A zero offset or deadband shows as an empty cell, and keep writes nothing for an empty cell.
QString NonZero(double value)
{
    return value != 0.0 ? QString::fromStdString(SettingNumberText(value)) : QString();
}

// Editing state shared by the panel's handlers. work is a copy of the program's channel table
// taken when the panel opens; it is edited one sensor at a time and applied only on OK. shown is
// the sensor the grid holds, which can differ from the box's text while a new name is being typed.
struct Editor {
    QComboBox* sensor = nullptr;
    QTableWidget* grid = nullptr;
    QLineEdit* staleAfter = nullptr;
    ChannelTable work;
    QString shown; // the sensor the grid shows

    QString cell(int row, Column column) const
    {
        // A missing item reads as empty; the text is trimmed, so a cell holding only spaces counts
        // as empty.
        const QTableWidgetItem* item = grid->item(row, column);
        return item != nullptr ? item->text().trimmed() : QString();
    }

    // Fills every row and the stale field from work; a sensor without an entry shows default
    // settings.
    void show(const QString& name)
    {
        shown = name;
        const SensorChannels* s = work.sensor(name.toStdString());
        const SensorChannels none;
        const SensorChannels& kept = s != nullptr ? *s : none;
        for (int row = 0; row < kChannelCount; ++row) {
            const ChannelSettings& c = kept.channels[static_cast<std::size_t>(row)];
            const QString texts[ColumnCount] = {QString::fromStdString(c.name),
                                                QString::fromStdString(c.unit),
                                                Number(c.gain),
                                                NonZero(c.offset),
                                                c.decimals ? QString::number(*c.decimals)
                                                           : QString(),
                                                Number(c.low),
                                                Number(c.high),
                                                NonZero(c.deadband)};
            for (int col = 0; col < ColumnCount; ++col)
                grid->setItem(row, col, new QTableWidgetItem(texts[col]));
        }
        staleAfter->setText(Number(kept.staleAfter));
    }

    // The grid into the working table; the first fault, naming its field.
    std::string keep(int& faultRow, int& faultColumn)
    {
        // -1 in both means there is no grid cell to point at.
        faultRow = faultColumn = -1;
        // With no sensor named, there is nothing to keep and no fault.
        if (shown.trimmed().isEmpty())
            return {};
        // Built fresh from the grid, so the sensor's entry is replaced whole and keeps nothing the
        // grid does not show.
        SensorChannels edited;
        edited.sensor = shown.trimmed().toStdString();
        for (int row = 0; row < kChannelCount; ++row) {
            ChannelSettings& c = edited.channels[static_cast<std::size_t>(row)];
            // Prefix of this row's fault messages: row 2 gives "DATA3 ".
            const std::string field = "DATA" + std::to_string(row + 1) + " ";
            c.name = cell(row, Name).toStdString();
            c.unit = cell(row, Unit).toStdString();
            for (const Column col : {Gain, Offset, Decimals, Low, High, Deadband}) {
                const QString text = cell(row, col);
                // An empty cell leaves that setting unset or at its default.
                if (text.isEmpty())
                    continue;
                double value = 0.0;
                if (!ParseChannelNumber(text.toStdString(), value)) {
                    faultRow = row;
                    faultColumn = col;
                    return field + kColumnNames[col] + ": \"" + text.toStdString() +
                           "\" is not a number";
                }
                switch (col) {
                case Gain: c.gain = value; break;
                case Offset: c.offset = value; break;
                case Decimals:
                    // Decimals must be a whole number from 0 to kChannelDecimalsLimit; "2.5" and
                    // "-1" both fail here.
                    if (value != static_cast<int>(value) || value < 0 ||
                        value > kChannelDecimalsLimit) {
                        faultRow = row;
                        faultColumn = col;
                        return field + "Decimals: must be a whole number from 0 to " +
                               std::to_string(kChannelDecimalsLimit);
                    }
                    c.decimals = static_cast<int>(value);
                    break;
                case Low: c.low = value; break;
                case High: c.high = value; break;
                default: c.deadband = value; break;
                }
            }
            // Checks the channel as a whole, such as Low below High. The fault text is matched
            // against "DATA<n> <column>:" for each column, so a message starting "DATA3 High:"
            // selects row 3's High cell; a message matching no column leaves the column at -1.
            const std::string fault = CheckChannel(c, row + 1);
            if (!fault.empty()) {
                faultRow = row;
                for (int col = 0; col < ColumnCount; ++col) {
                    if (fault.rfind(field + kColumnNames[col] + ":", 0) == 0)
                        faultColumn = col;
                }
                return fault;
            }
        }
        // Faults in the stale field, and those from CheckSensorChannels, come back with row -1,
        // and keepOrTell then focuses the stale field.
        const QString stale = staleAfter->text().trimmed();
        if (!stale.isEmpty()) {
            double seconds = 0.0;
            if (!ParseChannelNumber(stale.toStdString(), seconds))
                return "StaleAfter: \"" + stale.toStdString() + "\" is not a number";
            edited.staleAfter = seconds;
        }
        const std::string fault = CheckSensorChannels(edited);
        if (!fault.empty())
            return fault;
        // A sensor left with nothing set is removed from work rather than kept as an empty entry.
        const bool any = edited.staleAfter.has_value() ||
                         std::any_of(edited.channels.begin(), edited.channels.end(),
                                     [](const ChannelSettings& c) { return c.anything(); });
        if (any)
            work.edit(edited.sensor) = edited;
        else
            work.remove(edited.sensor);
        return {};
    }

    // False (with the message shown and the field selected) on a fault.
    bool keepOrTell()
    {
        int row = -1;
        int column = -1;
        const std::string fault = keep(row, column);
        if (fault.empty())
            return true;
        if (row >= 0) {
            // When the fault's column was not found, the row's first cell is selected.
            grid->setCurrentCell(row, column >= 0 ? column : 0);
            grid->setFocus();
        } else {
            staleAfter->setFocus();
        }
        // The message reads like "Sensor north, DATA3 Low: "x" is not a number." and ends with the
        // note that nothing was saved; work reaches the program only through a successful OK.
        MessagePopup("ATTENTION!",
                     "Sensor " + shown.toStdString() + ", " + fault + ".\nNothing was saved.");
        return false;
    }
};

} // namespace

QDialog* MakeChannelsPanel(QWidget* parent)
{
    auto* panel = new QDialog(parent);
    panel->setObjectName(QStringLiteral("CHANNELS_PANEL"));
    panel->setWindowTitle(QStringLiteral("Channels"));
    panel->setAccessibleName(QStringLiteral("Channels"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // Application-modal, like the other Configure panels. WA_DeleteOnClose lets Show make a new
    // editor, with a new copy of the settings, next time.
    panel->setWindowModality(Qt::ApplicationModal);
    panel->resize(820, 560);
    auto editor = std::make_shared<Editor>();
    // A copy, so Cancel or closing the panel discards every edit.
    editor->work = WindowChannels();

    auto* layout = new QVBoxLayout(panel);
    if (!WindowChannelsFault().empty()) {
        auto* fault =
            new QLabel(QString::fromStdString("The channel settings file could not be used: " +
                                              WindowChannelsFault() + ". Saving replaces it."),
                       panel);
        fault->setObjectName(QStringLiteral("CHANNELS_FAULT"));
        fault->setWordWrap(true);
        layout->addWidget(fault);
    }
    auto* form = new QFormLayout;
    editor->sensor = new QComboBox(panel);
    editor->sensor->setObjectName(QStringLiteral("CHANNELS_SENSOR"));
    // Editable so settings can be made for a sensor not in the list; NoInsert keeps typed names
    // out of the list itself.
    editor->sensor->setEditable(true);
    editor->sensor->setInsertPolicy(QComboBox::NoInsert);
    QStringList names;
    // The eight slot names come first, skipping blank ones and ones differing only by case, then
    // the sensors that already have settings, checked the same way.
    for (int s = 1; s <= 8; ++s) {
        const QString name = QString::fromStdString(WindowSensorName(s));
        if (!name.trimmed().isEmpty() && !names.contains(name, Qt::CaseInsensitive))
            names << name;
    }
    for (const SensorChannels& s : editor->work.sensors()) {
        const QString name = QString::fromStdString(s.sensor);
        if (!names.contains(name, Qt::CaseInsensitive))
            names << name;
    }
    editor->sensor->addItems(names);
    form->addRow(QStringLiteral("&Sensor:"), editor->sensor);
    editor->staleAfter = new QLineEdit(panel);
    editor->staleAfter->setObjectName(QStringLiteral("CHANNELS_STALE_AFTER"));
    editor->staleAfter->setToolTip(QStringLiteral(
        "Seconds without a reading of the sensor before a stale alarm; empty: none"));
    form->addRow(QStringLiteral("S&tale after (s):"), editor->staleAfter);
    layout->addLayout(form);

    editor->grid = new QTableWidget(kChannelCount, ColumnCount, panel);
    editor->grid->setObjectName(QStringLiteral("CHANNELS_GRID"));
    editor->grid->setAccessibleName(QStringLiteral("channels"));
    QStringList headers;
    for (const char* name : kColumnNames)
        headers << QString::fromLatin1(name);
    editor->grid->setHorizontalHeaderLabels(headers);
    QStringList rows;
    for (int n = 1; n <= kChannelCount; ++n)
        rows << QStringLiteral("DATA %1").arg(n);
    editor->grid->setVerticalHeaderLabels(rows);
    editor->grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    editor->grid->setToolTip(QStringLiteral(
        "Engineering value = raw x Gain + Offset. Low and High in engineering units: an alarm "
        "below Low or above High, cleared once the value is back inside by Deadband. Empty: "
        "not set."));
    layout->addWidget(editor->grid);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, panel);
    buttons->setObjectName(QStringLiteral("CHANNELS_BUTTONS"));
    layout->addWidget(buttons);

    // With no names listed, the grid starts on a blank sensor name, which keep ignores.
    editor->show(editor->sensor->currentText());
    // Another sensor, chosen or typed: what the grid holds is checked and kept first.
    const auto choose = [editor] {
        const QString name = editor->sensor->currentText().trimmed();
        // Both signals can fire for one change, such as Enter in the line edit; the second finds
        // the name already shown and stops here.
        if (name == editor->shown.trimmed())
            return;
        if (!editor->keepOrTell()) {
            // The box is set back to the shown sensor with its signals blocked, so this handler
            // does not run again for the restored text.
            const QSignalBlocker block(editor->sensor);
            editor->sensor->setCurrentText(editor->shown);
            return;
        }
        editor->show(name);
    };
    QObject::connect(editor->sensor, &QComboBox::textActivated, panel, choose);
    QObject::connect(editor->sensor->lineEdit(), &QLineEdit::editingFinished, panel, choose);
    QObject::connect(buttons, &QDialogButtonBox::rejected, panel, &QDialog::reject);
    // OK first keeps the grid; on a fault the panel stays open and nothing is applied.
    QObject::connect(buttons, &QDialogButtonBox::accepted, panel, [editor, panel] {
        if (!editor->keepOrTell())
            return;
        std::string error;
        // The panel closes before the settings are applied, and a failure is then reported in its
        // own message box.
        panel->accept();
        if (!ApplyWindowChannels(editor->work, error))
            MessagePopup("ATTENTION!", error);
    });
    return panel;
}
