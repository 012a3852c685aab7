/*
 * Loads, lays out and discards the program's panels, keeping their handles in the shared panel
 * registry. LoadPanelSet walks the table from LoadOrder. It loads each panel into its parent,
 * binds its control captions and adds the slot number to the accessible names of per-slot panels.
 * At the first failure it stores a one-line description for PanelSetLoadFailure and stops.
 * InitPanelLayout positions and shows child panels by their registry handles, so it needs a
 * complete load first. DiscardPanelSet discards only the top-level panels and then resets the
 * registry.
 */
#include "app/panel_set.h"

#include "core/configuration/config_record.h"
#include "core/text/program_info.h"
#include "ui/control_captions.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_access.h"
#include "ui/platform/ui_platform.h"

#include "core/runtime/program_layout.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <vector>

namespace {
// Slots are 1-based and index the registry's per-slot arrays directly, so this file never uses
// element 0.
std::size_t Index(int slot)
{
    return static_cast<std::size_t>(slot);
}

// Accessible names of a panel that exists once per sensor slot name the slot:
// "Status" becomes "Status, sensor 3", and the panel "Sensor" (or a caption
// named so) "Sensor 3".
void NameSlotPanel(int panel, int slot)
{
    QWidget* panelWidget = PanelWidget(panel);
    if (!panelWidget)
        return;
    const QString sensor = QStringLiteral("Sensor");
    const QString suffix = QStringLiteral(", sensor %1").arg(slot);
    for (QWidget* widget : panelWidget->findChildren<QWidget*>()) {
        // Only named widgets are changed; an unnamed one would otherwise get a bare ", sensor N".
        const QString name = widget->accessibleName();
        if (!name.isEmpty())
            widget->setAccessibleName(name == sensor ? QStringLiteral("Sensor %1").arg(slot)
                                                     : name + suffix);
    }
    // The panel's own name gets only a space and the number, and only when it has a name.
    if (!panelWidget->accessibleName().isEmpty())
        panelWidget->setAccessibleName(panelWidget->accessibleName() +
                                       QStringLiteral(" %1").arg(slot));
}

// The three pages are named as the View menu items that show them.
void NamePagesAfterViewItems()
{
    const PanelRegistry& r = Panels();
    const int menuBar = GetPanelMenuBar(r.mainPanel);
    const std::pair<int, int> pages[] = {{r.firstPage, MENUBAR_VIEW_PAGE1},
                                         {r.secondPage, MENUBAR_VIEW_PAGE2},
                                         {r.summaryPage, MENUBAR_VIEW_SUMMARY}};
    for (const auto& [page, item] : pages) {
        QWidget* widget = PanelWidget(page);
        // The '&' mnemonic marker is removed, so the page takes the visible text: "Page &1"
        // becomes "Page 1".
        const QAction* action = MenuItemAction(menuBar, item);
        if (widget != nullptr && action != nullptr)
            widget->setAccessibleName(action->text().remove(QLatin1Char('&')));
    }
}

struct LoadStep {
    // The registry field that receives the loaded handle.
    int* handle;
    const int* parent; // nullptr: top-level panel
    const char* file;
    // The panel's number within its resource file.
    int resourceNumber;
    int slot; // 1 to 8 for the panels that exist once per slot, else 0
};

// The fixed load order. Parents are read when their child is loaded, so each
// parent comes before its children.
std::vector<LoadStep> LoadOrder(PanelRegistry& r)
{
    std::vector<LoadStep> steps;
    steps.push_back({&r.mainPanel, nullptr, kMainResourceFile, kMainPanelResource, 0});
    for (int* page : {&r.firstPage, &r.secondPage, &r.summaryPage})
        steps.push_back({page, &r.mainPanel, kMainResourceFile, kPageResource, 0});
    for (int slot = 1; slot <= kSensorSlots; ++slot) {
        // Slots 1 to 4 go on the first page and the rest on the second; slot 6, for example, goes
        // on the second page.
        const int* page = slot <= 4 ? &r.firstPage : &r.secondPage;
        steps.push_back(
            {&r.sensorDisplay[Index(slot)], page, kMainResourceFile, kSensorDisplayResource, slot});
    }
    for (int slot = 1; slot <= kSensorSlots; ++slot)
        steps.push_back({&r.sensorSummary[Index(slot)], &r.summaryPage, kMainResourceFile,
                         kSummaryResource, slot});
    // The configuration pop-up comes before its per-slot panels, which are loaded into it.
    steps.push_back({&r.sensorConfig, nullptr, kConfigResourceFile, kSensorConfigResource, 0});
    for (int slot = 1; slot <= kSensorSlots; ++slot)
        steps.push_back({&r.sensorSlot[Index(slot)], &r.sensorConfig, kConfigResourceFile,
                         kSensorSlotResource, slot});
    steps.push_back(
        {&r.productParameter, nullptr, kConfigResourceFile, kProductParameterResource, 0});
    steps.push_back({&r.outputFile, nullptr, kConfigResourceFile, kOutputFileResource, 0});
    steps.push_back({&r.recordMode, nullptr, kConfigResourceFile, kRecordModeResource, 0});
    steps.push_back(
        {&r.connectionSetup, nullptr, kConfigResourceFile, kConnectionSetupResource, 0});
    steps.push_back({&r.passwordEntry, nullptr, kPasswordResourceFile, kPasswordEntryResource, 0});
    steps.push_back(
        {&r.changePassword, nullptr, kPasswordResourceFile, kChangePasswordResource, 0});
    return steps;
}

std::string& LoadFailure()
{
    static std::string text;
    return text;
}

// One line on what is wrong with the resource file that a load failed on.
std::string DescribeLoadFailure(const std::string& file, int status)
{
    // The path is rebuilt from the resource directory, so the message names the place where the
    // file was looked for.
    const QString path =
        QDir(QString::fromStdString(ResourceDirectory())).filePath(QString::fromStdString(file));
    const std::string named = "panel resource file " + QDir::toNativeSeparators(path).toStdString();
    // Not found covers both a file that is absent and one that exists but cannot be opened; the
    // file system decides which is reported.
    if (status == UIE_RESOURCE_FILE_NOT_FOUND) {
        if (!QFileInfo::exists(path))
            return named + " is missing";
        return named + " cannot be read";
    }
    // The loader's reasons may start with the path itself.
    QString why = QString::fromStdString(LastPanelLoadError());
    // If the loader says "/r/QuarvelV50.uir: bad header", the path and the ": " after it are
    // stripped, leaving "bad header".
    if (why.startsWith(path))
        why = why.mid(path.size());
    while (why.startsWith(QLatin1Char(':')) || why.startsWith(QLatin1Char(' ')))
        why.remove(0, 1);
    // An empty reason after stripping is reported as not a panel resource file.
    if (why.isEmpty())
        why = QStringLiteral("not a panel resource file");
    return named + " is damaged: " + why.simplified().toStdString();
}

int SlotRowTop(int slot, int rowPitch)
{
    // Two slots per row: with pitch 136, slot 5 is in row (5-1)/2 = 2, so its top is 2 + 272 =
    // 274.
    return 2 + rowPitch * ((slot - 1) / 2);
}

int SlotColumnLeft(int slot)
{
    // Odd slots go in the left column at 2 and even slots in the right column at 396.
    return slot % 2 == 1 ? 2 : 396;
}
} // namespace

int LoadPanelSet()
{
    // Cleared first, so a successful load leaves the failure text empty.
    LoadFailure().clear();
    for (const LoadStep& step : LoadOrder(Panels())) {
        // The parent handle is read from the registry, which an earlier step filled; 0 loads a
        // top-level panel.
        const int parent = step.parent ? *step.parent : 0;
        const int handle = LoadPanel(parent, step.file, step.resourceNumber);
        // A negative handle is the load status; the panels after this one are not tried, and their
        // registry fields stay unchanged.
        if (handle < 0) {
            LoadFailure() = DescribeLoadFailure(step.file, handle);
            return handle;
        }
        *step.handle = handle;
        BindControlCaptions(handle);
        if (step.slot > 0)
            NameSlotPanel(handle, step.slot);
    }
    return 1;
}

const std::string& PanelSetLoadFailure()
{
    return LoadFailure();
}

void InitPanelLayout()
{
    PanelRegistry& r = Panels();
    SetPanelAttribute(r.mainPanel, ATTR_TITLE, std::string(program_info::kVersionText));

    for (int slot = 1; slot <= kSensorSlots; ++slot)
        SetPanelPos(r.sensorSlot[Index(slot)], SlotRowTop(slot, 136), SlotColumnLeft(slot));
    for (int slot = 1; slot <= kSensorSlots; ++slot)
        SetCtrlVal(r.sensorSlot[Index(slot)], SLOTP_CAPTION, SlotCaption(slot));
    for (int slot = 5; slot <= kSensorSlots; ++slot)
        SetCtrlAttribute(r.sensorSlot[Index(slot)], SLOTP_CAPTION, ATTR_TEXT_BGCOLOR,
                         kSecondGroupColour);
    for (int slot = 1; slot <= kSensorSlots; ++slot)
        DisplayPanel(r.sensorSlot[Index(slot)]);

    for (int page : {r.firstPage, r.secondPage, r.summaryPage})
        SetPanelPos(page, GetPanelMenuBarHeight(r.mainPanel), 0); // below the menu bar
    NamePagesAfterViewItems();

    for (int slot = 1; slot <= kSensorSlots; ++slot) {
        // Each page holds a 2-by-2 grid. Positions 0 and 1 have top 2, positions 2 and 3 have top
        // 264, even positions have left 2 and odd ones left 396. For slot 7, (7-1)%4 = 2, so top
        // 264 and left 2.
        const int inPage = (slot - 1) % 4; // 0 to 3 within its page
        SetPanelPos(r.sensorDisplay[Index(slot)], inPage < 2 ? 2 : 264, inPage % 2 == 0 ? 2 : 396);
    }
    for (int slot = 5; slot <= kSensorSlots; ++slot)
        SetCtrlAttribute(r.sensorDisplay[Index(slot)], PAGEPC4_NAME, ATTR_TEXT_BGCOLOR,
                         kSecondGroupColour);

    for (int slot = 1; slot <= kSensorSlots; ++slot)
        SetPanelPos(r.sensorSummary[Index(slot)], SlotRowTop(slot, 131), SlotColumnLeft(slot));
    for (int slot = 5; slot <= kSensorSlots; ++slot)
        SetCtrlAttribute(r.sensorSummary[Index(slot)], PAGEPC8_NAME, ATTR_TEXT_BGCOLOR,
                         kSecondGroupColour);

    for (int slot = 1; slot <= kSensorSlots; ++slot) {
        DisplayPanel(r.sensorDisplay[Index(slot)]);
        DisplayPanel(r.sensorSummary[Index(slot)]);
    }

    // No sensor has failed yet.
    for (int slot = 1; slot <= kSensorSlots; ++slot) {
        SetCtrlAttribute(r.sensorDisplay[Index(slot)], PAGEPC4_FAILURE, ATTR_VISIBLE, 0);
        SetCtrlAttribute(r.sensorSummary[Index(slot)], PAGEPC8_FAILURE, ATTR_VISIBLE, 0);
    }
}

void DiscardPanelSet()
{
    const PanelRegistry& r = Panels();
    // Only top-level panels are listed, since children go with their parents; a handle of 0 or
    // below marks a panel never loaded and is skipped.
    for (int panel : {r.changePassword, r.passwordEntry, r.connectionSetup, r.recordMode,
                      r.outputFile, r.productParameter, r.sensorConfig, r.mainPanel}) {
        if (panel > 0)
            DiscardPanel(panel);
    }
    // Resetting the registry to its defaults leaves no old handles behind for later use.
    Panels() = PanelRegistry{};
}
