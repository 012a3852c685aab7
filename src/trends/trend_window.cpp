/*
 * Connects the program to the separately loaded trends plot module: it adds the View and File menu
 * items, loads the module on first use and keeps the one trends window. A single static
 * ProgramTrendSource hands the module the sink's histories, the last run's sensor names, the timer
 * and the channel settings, and it is passed to the plot and to every recording window. The
 * factory is cached once it loads, and FactoryLoaded records that, so DiscardTrendsWindow asks it
 * to close recording windows only after a successful load. OpenPlot pairs the window's QPointer
 * with its plot, so a window that has been deleted reads as no plot.
 */
#include "trends/trend_window.h"

#include "channels/window_channels.h"
#include "core/channels/channel_settings.h"
#include "core/output/run_record.h"
#include "core/runtime/runtime.h"
#include "trends/trend_plot.h"
#include "trends/trend_sink.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_access.h"
#include "ui/window_session.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QPluginLoader>
#include <QPointer>
#include <QStringList>

namespace {

// Every method reads the program's state at the moment it is called, so the plot sees a new run's
// sensor names and settings on its next call.
class ProgramTrendSource final : public TrendSource {
public:
    const trends::SlotHistory& history(int slot) const override { return TrendHistory(slot); }
    std::string sensorName(int slot) const override
    {
        return TheRunRecord().sensorName[static_cast<std::size_t>(slot)];
    }
    double now() const override { return Timer(); }
    // The channel's name, unit and scaling from the channel settings, by the
    // sensor's name (a slot's is its name in the last run).
    ChannelLook channelLookOf(const std::string& sensor, int channel) const override
    {
        // When this sensor and channel have no settings, the channel gets the plain DATA n look.
        const ChannelSettings* settings = WindowChannels().channel(sensor, channel);
        if (settings == nullptr)
            return DefaultChannelLook(channel);
        // An unnamed channel keeps the DATA n label but still takes its unit, gain and offset from
        // the settings; a gain that is not set counts as 1.0.
        const std::string label =
            settings->name.empty() ? DefaultChannelLook(channel).label : settings->name;
        return {label, settings->unit, settings->gain.value_or(1.0), settings->offset};
    }
};

const TrendSource& Source()
{
    // The same static source goes to the trends window and to every recording window; as a
    // function-local static it lives until the program exits, which meets the rule that the source
    // outlives them.
    static const ProgramTrendSource source;
    return source;
}

// QPointer turns null once the window is deleted, and deleting the window deletes the plot, so
// plot is only read while window is non-null.
struct OpenPlot {
    QPointer<QWidget> window;
    TrendPlot* plot = nullptr; // valid while window is
};

OpenPlot& Open()
{
    static OpenPlot open;
    return open;
}

TrendPlot* CurrentPlot()
{
    return Open().window.isNull() ? nullptr : Open().plot;
}

// The module's factory, loaded at its first use; nullptr, after telling
// the operator why, when it cannot be loaded.
TrendPlotFactory* Factory()
{
    // The factory is cached after the first successful load. A failed load leaves it nullptr, so
    // each later call tries again and shows its own message box.
    static TrendPlotFactory* factory = nullptr;
    if (factory != nullptr)
        return factory;
    QString error;
    factory = LoadTrendPlotModule(TrendPlotModulePath(), error);
    if (factory == nullptr) {
        // Not waited for: a run the operator is in goes on recording.
        auto* box =
            new QMessageBox(QMessageBox::Critical, QStringLiteral("Trends"),
                            QStringLiteral("The trends window cannot be opened: %1").arg(error),
                            QMessageBox::Ok, PanelWidget(Panels().mainPanel));
        // The box is allocated on the heap and frees itself once the operator dismisses it.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
    return factory;
}

// Whether the module has been loaded (nothing to close otherwise).
bool& FactoryLoaded()
{
    static bool loaded = false;
    return loaded;
}

} // namespace

QString TrendPlotModulePath()
{
    const QDir programFolder(QCoreApplication::applicationDirPath());
    const QString installed = programFolder.filePath(QStringLiteral(QUARVEL_TREND_PLOT_MODULE));
    // A copied program folder keeps the module beside the executable.
    const QString beside = programFolder.filePath(QFileInfo(installed).fileName());
    // The installed path is used whenever it exists, and the copy beside the executable only when
    // it alone exists. When neither exists, the installed path is returned so that the load error
    // names that place.
    return QFileInfo::exists(installed) || !QFileInfo::exists(beside) ? installed : beside;
}

TrendPlotFactory* LoadTrendPlotModule(const QString& path, QString& error)
{
    // The loader stays: the module's code is in use for as long as the program runs.
    auto* loader = new QPluginLoader(path, QCoreApplication::instance());
    // instance() loads the library and creates its root object; a null root means that either of
    // these failed.
    QObject* root = loader->instance();
    auto* factory = qobject_cast<TrendPlotFactory*>(root);
    if (factory != nullptr)
        return factory;
    // There are two cases. With no root at all, the error is the loader's own message; a root that
    // is not a TrendPlotFactory means some other plugin sits at the path.
    error = root == nullptr ? loader->errorString()
                            : QStringLiteral("%1 is not the trends plot module").arg(path);
    // When the file is missing, the message also names both places searched: the installed path
    // and the program's folder.
    if (root == nullptr && !QFileInfo::exists(path))
        error += QStringLiteral(" The trends plot module %1 is missing; it is looked for there "
                                "and beside the program in %2.")
                     .arg(path, QCoreApplication::applicationDirPath());
    // A loader that failed is unloaded and deleted here instead of staying under its application
    // parent.
    loader->unload();
    delete loader;
    return nullptr;
}

void InstallTrendsMenuItem()
{
    QWidget* main = PanelWidget(Panels().mainPanel);
    // Without a main panel or its View menu nothing is added, and that includes the File menu
    // item.
    auto* view = main ? main->findChild<QMenu*>(QStringLiteral("MENUBAR_VIEW")) : nullptr;
    if (view == nullptr)
        return;
    view->addSeparator();
    QAction* trends = view->addAction(QStringLiteral("&Trends"));
    trends->setObjectName(QStringLiteral("MENUBAR_VIEW_TRENDS"));
    trends->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    QObject::connect(trends, &QAction::triggered, [] { ShowTrendsWindow(); });

    // File > Open recording..., after the File menu's own items.
    auto* file = main->findChild<QMenu*>(QStringLiteral("MENUBAR_FILE"));
    if (file == nullptr)
        return;
    file->addSeparator();
    QAction* open = file->addAction(QStringLiteral("&Open recording..."));
    open->setObjectName(QStringLiteral("MENUBAR_FILE_OPEN_RECORDING"));
    QObject::connect(open, &QAction::triggered, [] { AskForRecordings(); });
}

QWidget* ShowTrendsWindow()
{
    TrendPlot* plot = CurrentPlot();
    // A null CurrentPlot covers both the first opening and a window that has since been deleted;
    // in either case a new plot is made and recorded in Open().
    if (plot == nullptr) {
        TrendPlotFactory* factory = Factory();
        if (factory == nullptr)
            return nullptr;
        // The flag is set only after a successful load, so the Factory() call in
        // DiscardTrendsWindow returns the cached factory and never loads the module or reports a
        // failure.
        FactoryLoaded() = true;
        plot = factory->makePlot(Source(), kTrendRedrawPeriod, kTrendDrawShare);
        Open().window = plot->window();
        Open().plot = plot;
    }
    QWidget* w = plot->window();
    // The plot switches to a sensor with readings before the window is shown, so a new or reopened
    // window does not show an empty sensor.
    plot->showSensorWithReadings();
    w->show();
    w->raise();
    w->activateWindow();
    // The window is drawn at once, without waiting for the plot's timer.
    plot->redraw();
    return w;
}

QWidget* TrendsWindow()
{
    return CurrentPlot() != nullptr ? Open().window.data() : nullptr;
}

void DiscardTrendsWindow()
{
    // Deleting the window deletes the plot too. When no window was made, the QPointer is null and
    // deleting it does nothing.
    delete Open().window.data();
    Open().plot = nullptr;
    // Recording windows are closed only when the module was loaded, so the module is never loaded
    // just to close nothing.
    if (FactoryLoaded())
        Factory()->closeRecordings();
}

QWidget* OpenRecordings(const QStringList& paths)
{
    TrendPlotFactory* factory = Factory();
    if (factory == nullptr)
        return nullptr;
    FactoryLoaded() = true;
    // Each call opens a new window, unlike ShowTrendsWindow, which reuses the one trends window.
    return factory->openRecordings(paths, Source());
}

void AskForRecordings()
{
    auto* dialog =
        new QFileDialog(PanelWidget(Panels().mainPanel), QStringLiteral("Open recording"));
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setNameFilters({QStringLiteral("Output files (*.dat *.txt *.csv *.log)"),
                            QStringLiteral("All files (*)")});
    // The dialog is not modal and deletes itself when closed; the chosen files arrive through
    // filesSelected.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // filesSelected is emitted only when the operator accepts, so cancelling opens nothing; all
    // chosen files go to one OpenRecordings call.
    QObject::connect(dialog, &QFileDialog::filesSelected,
                     [](const QStringList& paths) { OpenRecordings(paths); });
    dialog->open();
}

void RedrawTrendsWindow()
{
    // Does nothing when no trends window exists, so callers need not check first.
    if (TrendPlot* plot = CurrentPlot())
        plot->redraw();
}
