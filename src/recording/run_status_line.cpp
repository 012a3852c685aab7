/*
 * Builds the one-line run status on the main panel's status line and refreshes it four times a
 * second. A snapshot copies the phase, pause flag, record mode settings, pass count, timings and
 * per-slot written rows from the run state, the run progress and the output files. RunStatusText
 * turns any snapshot into text without reading other state. A label made once by
 * InstallRunStatusLine is refreshed by a timer it owns, and CurrentRunStatusText refreshes the
 * label before reading it.
 */
#include "recording/run_status_line.h"

#include "acquisition/acquisition.h"
#include "acquisition/output_file.h"
#include "acquisition/run_state.h"
#include "core/output/run_record.h"
#include "core/runtime/runtime.h"
#include "link/link_state.h"
#include "ui/panel_registry.h"
#include "ui/platform/display_text.h"
#include "ui/status_line.h"
#include "ui/window_session.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace {

// At 250 ms the line refreshes four times a second, while the row rate changes only after 0.9 s.
constexpr int kRefreshMillis = 250;

const char* ModeText(std::uint16_t mode)
{
    switch (mode) {
    case kRecordModeCount: return "counted passes";
    case kRecordModePoll: return "passes until stopped";
    case kRecordModeStream: return "stream";
    default: return "record mode unknown";
    }
}

const char* PhaseText(const RunStatusSnapshot& s)
{
    switch (s.phase) {
    case RunPhase::Idle: return "Idle";
    case RunPhase::Starting: return "Starting";
    case RunPhase::Running: return s.paused ? "Paused" : "Running";
    case RunPhase::Stopping: return "Stopping";
    }
    return "";
}

std::string EndingText(const RunStatusSnapshot& s)
{
    switch (s.lastEnding) {
    case RunEnding::None: return {};
    case RunEnding::NotStarted: return "the last run did not start";
    case RunEnding::Stopped:
        return "the last run was stopped after " + DurationText(s.lastDuration);
    case RunEnding::ByItself:
        // A pass count of 0 is written as 65536, the same total that RunStatusText gives a record
        // count of 0.
        return "the last run ended by itself after " +
               std::to_string(s.lastPasses == 0 ? 65536 : s.lastPasses) + " passes (" +
               DurationText(s.lastDuration) + ")";
    }
    return {};
}

// Rows per second over the last refreshes, from the rows written.
class RowRate {
public:
    double update(double now, std::uint64_t rows)
    {
        // When there are fewer rows than before, for example after the sample counts are set back
        // to 0, or when the clock has not moved, the baseline is reset and the rate reported is 0.
        if (rows < lastRows_ || now <= lastTime_) {
            lastRows_ = rows;
            lastTime_ = now;
            rate_ = 0.0;
            return rate_;
        }
        // The rate is recomputed only after at least 0.9 s, so at the 250 ms refresh it holds for
        // about four refreshes. For example, 100 rows at 10.0 s and 190 rows at 11.0 s give 90
        // rows/s.
        if (now - lastTime_ >= 0.9) {
            rate_ = static_cast<double>(rows - lastRows_) / (now - lastTime_);
            lastRows_ = rows;
            lastTime_ = now;
        }
        return rate_;
    }

private:
    std::uint64_t lastRows_ = 0;
    double lastTime_ = 0.0;
    double rate_ = 0.0;
};

RowRate& Rate()
{
    static RowRate rate;
    return rate;
}

RunStatusSnapshot TakeSnapshot()
{
    const RunState& run = TheRunState();
    const RunProgress& progress = TheRunProgress();
    RunStatusSnapshot s;
    s.phase = progress.phase;
    s.paused = run.pauseFlag == 1;
    s.recordMode = run.recordMode;
    s.recordInterval = run.recordInterval;
    s.recordCount = run.recordCount;
    s.passes = run.cycleCounter;
    const double now = Timer();
    s.elapsed = now - progress.cycleStartedAt;
    s.saving = TheRunRecord().saveData == 1;
    std::uint64_t total = 0;
    for (int slot = 1; slot <= 8; ++slot) {
        const SlotLink& link = SlotOf(slot);
        // A slot counts while it is active or while it still has samples, so an ended run keeps
        // its rows on the line.
        if (link.active != 1 && link.sampleCount <= 0)
            continue;
        auto rows = static_cast<std::uint64_t>(link.sampleCount);
        if (s.saving) {
            const OutputFileTrouble trouble = WindowSession().outputFiles().troubleOf(slot);
            // When saving, rows lost and rows still waiting are taken off the sample count, with a
            // floor of 0. For example, 50 samples with 3 lost and 2 waiting show 45.
            const std::uint64_t unwritten = trouble.rowsLost + trouble.rowsWaiting;
            rows = rows > unwritten ? rows - unwritten : 0;
        }
        s.rows[static_cast<std::size_t>(slot)] = rows;
        total += rows;
    }
    // The rate is updated only while running. In any other phase the line shows 0 and the rate's
    // baseline is left untouched.
    s.rowsPerSecond = s.phase == RunPhase::Running ? Rate().update(now, total) : 0.0;
    s.lastEnding = progress.lastEnding;
    s.lastPasses = progress.lastPasses;
    // Both times come from Timer(), so this is the time from the cycle's start to the run's end.
    s.lastDuration = progress.endedAt - progress.cycleStartedAt;
    return s;
}

QPointer<QLabel>& Section()
{
    // The QPointer becomes null when the label is destroyed, and Refresh and CurrentRunStatusText
    // check for that.
    static QPointer<QLabel> section;
    return section;
}

void Refresh()
{
    QLabel* section = Section().data();
    if (section == nullptr)
        return;
    const QString text = QString::fromStdString(RunStatusText(TakeSnapshot()));
    // The text and the accessible description are set only when the text changes, so an unchanged
    // line is not set again.
    if (uip::DisplayText(section) != text) {
        uip::SetDisplayText(section, text);
        section->setAccessibleDescription(text);
    }
}

} // namespace

std::string DurationText(double seconds)
{
    // Seconds are floored and negative durations show as 0:00. For example, 65.9 gives 1:05 and
    // 3725 gives 1:02:05.
    const auto total = static_cast<long long>(std::max(0.0, std::floor(seconds)));
    const long long h = total / 3600;
    const long long m = total / 60 % 60;
    const long long sec = total % 60;
    char buffer[32];
    if (h > 0)
        std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", h, m, sec);
    else
        std::snprintf(buffer, sizeof buffer, "%lld:%02lld", m, sec);
    return buffer;
}

namespace {

// "1: 50  3: 48", the rows of the slots that took part.
std::string RowsText(const RunStatusSnapshot& s)
{
    std::string rows;
    for (int slot = 1; slot <= 8; ++slot) {
        const auto& r = s.rows[static_cast<std::size_t>(slot)];
        // Slots with no entry in the snapshot are left out, and the rest are joined by two spaces.
        if (!r)
            continue;
        rows += (rows.empty() ? "" : "  ") + std::to_string(slot) + ": " + std::to_string(*r);
    }
    return rows;
}

} // namespace

std::string RunStatusText(const RunStatusSnapshot& s)
{
    std::string text = PhaseText(s);
    const std::string dot = " \u00b7 ";
    if (s.phase == RunPhase::Idle) {
        const std::string ending = EndingText(s);
        // While idle with no last run, the line is just the phase word.
        if (ending.empty())
            return text;
        text += " \u2013 " + ending;
        // What the last run wrote stays until the next one starts.
        const std::string rows = RowsText(s);
        // A run that did not start shows no rows, and neither does a run that did not save.
        if (s.lastEnding != RunEnding::NotStarted && s.saving && !rows.empty())
            text += dot + "rows " + rows;
        return text;
    }
    text += dot + ModeText(s.recordMode);
    if (s.phase == RunPhase::Starting)
        return text;
    if (s.recordMode == kRecordModeCount) {
        // A record count of 0 counts as 65536 passes. While running, the pass under way is
        // counted, capped at the total. For example, a count of 10 with 3 passes done and a 2 s
        // interval gives pass 4 of 10 with 0:12 left.
        const long total = s.recordCount == 0 ? 65536 : s.recordCount;
        const long pass = std::min<long>(total, static_cast<long>(s.passes) +
                                                    (s.phase == RunPhase::Running ? 1 : 0));
        const double left = static_cast<double>(total - pass) * s.recordInterval;
        text += dot + "pass " + std::to_string(pass) + " of " + std::to_string(total) + ", " +
                DurationText(left) + " left";
    } else {
        text += dot + "elapsed " + DurationText(s.elapsed);
    }
    if (!s.saving) {
        text += dot + "rows not saved";
        return text;
    }
    const std::string rows = RowsText(s);
    if (!rows.empty())
        text += dot + "rows " + rows;
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.0f rows/s", s.rowsPerSecond);
    text += dot + rate;
    return text;
}

void InstallRunStatusLine()
{
    // Returns without doing anything when there is no status line or the label already exists, so
    // a second call adds no second section.
    if (InstallStatusLine(Panels().mainPanel) == nullptr || !Section().isNull())
        return;
    // Cut with an ellipsis where the line is too narrow (eight sensors), its
    // whole text in the tool tip and for the screen reader.
    auto* section = new uip::PanelLabel;
    uip::WatchDisplay(section);
    // The ignored horizontal policy lets the label be narrower than its text.
    section->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    section->setObjectName(QStringLiteral("RUN_STATUS"));
    section->setAccessibleName(QStringLiteral("run status"));
    section->setTextFormat(Qt::PlainText);
    // The timer is a child of the label, so it is destroyed with the label.
    auto* timer = new QTimer(section);
    timer->setInterval(kRefreshMillis);
    QObject::connect(timer, &QTimer::timeout, section, Refresh);
    timer->start();
    AddStatusLineSection(section, 1);
    Section() = section;
    // Fills the line at once instead of waiting for the first 250 ms tick.
    Refresh();
}

std::string CurrentRunStatusText()
{
    Refresh();
    // Returns an empty string when no label is installed; otherwise it returns the text just
    // refreshed.
    return Section().isNull() ? std::string() : uip::DisplayText(Section()).toStdString();
}
