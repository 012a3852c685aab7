#include "app/program_publisher.h"

#include "core/readings/reading_sinks.h"
#include "ui/settings_file_problems.h"
#include "ui/window_session.h"

#include <QLabel>
#include <QTimer>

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
    static Publisher publisher(WindowSession().record());
    return publisher;
}

bool StartProgramPublisher(const PublishSettings& settings, std::string& error)
{
    Publisher& publisher = ProgramPublisher();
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
    auto* timer = new QTimer(label);
    QObject::connect(timer, &QTimer::timeout, label, refresh);
    timer->start(kStatusRefreshMs);
    refresh();
    return label;
}
