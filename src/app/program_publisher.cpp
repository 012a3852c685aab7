/*
 * Owns the window program's one publisher and restarts it from panel or file settings, keeping it
 * among the session's sinks only while it runs. A start failure is kept in a shared string that
 * the status text prefers over the publisher's own state. The status-line label polls that text.
 */
#include "app/program_publisher.h"

#include "core/readings/reading_sinks.h"
#include "ui/settings_file_problems.h"
#include "ui/window_session.h"

#include <QLabel>
#include <QTimer>

#include <array>

namespace {

constexpr int kDrainAtEndMs = 2000;
constexpr int kStatusRefreshMs = 500;

std::string& StartProblem()
{
    static std::string problem;
    return problem;
}

} // namespace

Publisher& ProgramPublisher()
{
    // Built on the first call, over the window session's record.
    static Publisher publisher(WindowSession().record());
    return publisher;
}

bool StartProgramPublisher(const PublishSettings& settings, std::string& error)
{
    Publisher& publisher = ProgramPublisher();
    // Detached first, so a restart never leaves it attached twice or attached after a failed
    // start.
    WindowSession().sinks().detach(publisher);
    StartProblem().clear();
    if (!publisher.start(settings, error)) {
        StartProblem() = error;
        return false;
    }
    if (publisher.running())
        WindowSession().sinks().attach(publisher);
    return true;
}

std::string ProgramPublisherTopicClash()
{
    if (!ProgramPublisher().running())
        return {};
    // Indexed by slot number 1 to 8; entry 0 stays false.
    std::array<bool, 9> active{};
    for (int s = 1; s <= 8; ++s)
        active[static_cast<std::size_t>(s)] = WindowSession().slot(s).active == 1;
    const std::string clash = ProgramPublisher().topicClash(active);
    return clash.empty() ? clash : "Publishing can not start: " + clash;
}

void StartProgramPublisherFromFile()
{
    PublishSettings settings;
    std::string error;
    std::string warning;
    const bool read = LoadPublishSettings(PublishSettingsReadPath(), settings, error, &warning);
    if (!warning.empty())
        ReportSettingsFileProblem(warning);
    if (!read) {
        ReportSettingsFileProblem(error);
        StartProblem() = error;
        return;
    }
    StartProgramPublisher(settings, error);
}

void StopProgramPublisher()
{
    WindowSession().sinks().detach(ProgramPublisher());
    // Detached before stopping, so no new readings arrive during the 2000 ms drain.
    ProgramPublisher().stop(kDrainAtEndMs);
}

QString ProgramPublisherStatusText()
{
    if (!StartProblem().empty())
        return QStringLiteral("Publishing can not start: ") +
               QString::fromStdString(StartProblem());
    return QString::fromStdString(PublisherStatusText(ProgramPublisher().status()));
}

QWidget* MakePublishingStatusWidget(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("PUBLISHING_STATUS"));
    const auto refresh = [label] {
        const QString text = ProgramPublisherStatusText();
        if (label->text() != text) {
            label->setText(text);
            label->setToolTip(text);
        }
    };
    // Parented to the label, so it goes away with it. The immediate refresh fills the text before
    // the first 500 ms tick, and the text is only reset when it changed.
    auto* timer = new QTimer(label);
    QObject::connect(timer, &QTimer::timeout, label, refresh);
    timer->start(kStatusRefreshMs);
    refresh();
    return label;
}
