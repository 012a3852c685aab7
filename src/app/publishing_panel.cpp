/*
 * Builds the modal Publishing dialog and the Configure menu item that opens it. The constructor
 * loads saved_ from the settings file, show() copies it into the fields, and settings() reads the
 * fields back over saved_. accept() checks, saves and restarts the program's publisher; on any
 * failure the dialog stays open with the error shown. The menu item opens a fresh dialog each
 * time, and only while the Configure menu is enabled.
 */
#include "app/publishing_panel.h"

#include "app/program_publisher.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_access.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Upper bound of the queue limit spin box, in messages; its lower bound is 1.
constexpr int kLargestQueue = 50'000'000;

// Wide enough for a broker URL with a long host name, and for its hint.
QLineEdit* Field(QWidget* parent, const char* name, const QString& placeholder = {})
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setPlaceholderText(placeholder);
    // The minimum width is the wider of the placeholder and a sample broker URL, plus three
    // average characters and 16 pixels: 240 px of text with 7 px characters gives 240 + 21 + 16 =
    // 277 px.
    const QFontMetrics metrics = field->fontMetrics();
    const int text =
        std::max(metrics.horizontalAdvance(placeholder),
                 metrics.horizontalAdvance(QStringLiteral("mqtts://broker.plant.example:8883")));
    field->setMinimumWidth(text + 3 * metrics.averageCharWidth() + 16);
    return field;
}

QString Text(const QLineEdit* field)
{
    // Surrounding blanks are dropped from every field but the password, which settings() reads as
    // typed.
    return field->text().trimmed();
}

} // namespace

PublishingPanel::PublishingPanel(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PUBLISHING_PANEL"));
    setWindowTitle(QStringLiteral("Publishing"));
    setModal(true);

    enabled_ = new QCheckBox(QStringLiteral("&Publish readings to an MQTT broker"), this);
    enabled_->setObjectName(QStringLiteral("PUBLISHING_ENABLED"));
    broker_ =
        Field(this, "PUBLISHING_BROKER", QStringLiteral("mqtt://HOST:1883 or mqtts://HOST:8883"));
    clientId_ = Field(this, "PUBLISHING_CLIENT_ID", QStringLiteral("quarvel-<station>"));
    userName_ = Field(this, "PUBLISHING_USER");
    password_ = Field(this, "PUBLISHING_PASSWORD");
    password_->setEchoMode(QLineEdit::Password);
    forgetPassword_ = new QCheckBox(QStringLiteral("&Forget the saved password"), this);
    forgetPassword_->setObjectName(QStringLiteral("PUBLISHING_FORGET_PASSWORD"));
    caFile_ = Field(this, "PUBLISHING_CA_FILE", QStringLiteral("the system's certificates"));
    prefix_ = Field(this, "PUBLISHING_PREFIX");
    station_ = Field(this, "PUBLISHING_STATION", QStringLiteral("the host name"));
    qos_ = new QSpinBox(this);
    qos_->setObjectName(QStringLiteral("PUBLISHING_QOS"));
    // The spin box keeps QoS within 0 to 2, so settings() never yields another level.
    qos_->setRange(0, 2);
    queueLimit_ = new QSpinBox(this);
    queueLimit_->setObjectName(QStringLiteral("PUBLISHING_QUEUE_LIMIT"));
    queueLimit_->setRange(1, kLargestQueue);
    queueLimit_->setGroupSeparatorShown(true);
    queueFolder_ = Field(this, "PUBLISHING_QUEUE_FOLDER",
                         QStringLiteral("PublishQueue in the program directory"));
    batching_ = new QCheckBox(QStringLiteral("Send readings in batc&hes:"), this);
    batching_->setObjectName(QStringLiteral("PUBLISHING_BATCHING"));
    batching_->setToolTip(
        QStringLiteral("One message holds the readings of one sensor that came within the window, "
                       "up to the count: far fewer messages at high rates"));
    batchMs_ = new QSpinBox(this);
    batchMs_->setObjectName(QStringLiteral("PUBLISHING_BATCH_MS"));
    // Window and count share one range, enforced by the spin boxes rather than by settings().
    batchMs_->setRange(kBatchSettingLeast, kBatchSettingMost);
    batchMs_->setSuffix(QStringLiteral(" ms"));
    batchMs_->setAccessibleName(QStringLiteral("Batch window"));
    batchReadings_ = new QSpinBox(this);
    batchReadings_->setObjectName(QStringLiteral("PUBLISHING_BATCH_READINGS"));
    batchReadings_->setRange(kBatchSettingLeast, kBatchSettingMost);
    batchReadings_->setAccessibleName(QStringLiteral("Readings per batch, at most"));
    // The window, the count and their labels, greyed while batching is off.
    batchRow_ = new QWidget(this);
    // The signal only greys the row on a change of state; show() sets it directly for the loaded
    // value.
    connect(batching_, &QCheckBox::toggled, batchRow_, &QWidget::setEnabled);
    // Filled here and again after each OK; unlike the status-line label it does not poll.
    status_ = new QLabel(ProgramPublisherStatusText(), this);
    status_->setObjectName(QStringLiteral("PUBLISHING_PANEL_STATUS"));
    status_->setWordWrap(true);
    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("PUBLISHING_PROBLEM"));
    problem_->setWordWrap(true);
    problem_->setStyleSheet(QStringLiteral("color: #B00000; background: #FFFFFF;")); // 7:1
    problem_->hide();

    // Screen readers name each control after its visible label (the text of
    // a check box, the caption of a field) and read the two labels' texts.
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(enabled_);
    form->addRow(QStringLiteral("&Broker URL:"), broker_);
    form->addRow(QStringLiteral("&Client id:"), clientId_);
    form->addRow(QStringLiteral("&User name:"), userName_);
    form->addRow(QStringLiteral("Pass&word:"), password_);
    form->addRow(forgetPassword_);
    form->addRow(QStringLiteral("C&A file (TLS):"), caFile_);
    form->addRow(QStringLiteral("&Topic prefix:"), prefix_);
    form->addRow(QStringLiteral("&Station name:"), station_);
    form->addRow(QStringLiteral("&QoS:"), qos_);
    form->addRow(QStringLiteral("Queue &limit (messages):"), queueLimit_);
    form->addRow(QStringLiteral("Queue f&older:"), queueFolder_);
    // One row, so that the panel stays within a small screen at large fonts.
    auto* batch = new QHBoxLayout(batchRow_);
    batch->setContentsMargins(0, 0, 0, 0);
    auto* windowLabel = new QLabel(QStringLiteral("wi&ndow:"), batchRow_);
    windowLabel->setBuddy(batchMs_);
    auto* mostLabel = new QLabel(QStringLiteral("at &most:"), batchRow_);
    mostLabel->setBuddy(batchReadings_);
    batch->addWidget(windowLabel);
    batch->addWidget(batchMs_);
    batch->addWidget(mostLabel);
    batch->addWidget(batchReadings_);
    batch->addWidget(new QLabel(QStringLiteral("readings"), batchRow_));
    batch->addStretch(1);
    form->addRow(batching_, batchRow_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("PUBLISHING_BUTTONS"));
    connect(buttons, &QDialogButtonBox::accepted, this, &PublishingPanel::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PublishingPanel::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(status_);
    layout->addWidget(problem_);
    layout->addWidget(buttons);

    // On a failed read the error is shown as the problem and the fields show whatever saved_ holds
    // after the attempt. A warning alone is shown beside the loaded settings.
    std::string error;
    std::string warning;
    if (!LoadPublishSettings(PublishSettingsReadPath(), saved_, error, &warning))
        warning = error;
    if (!warning.empty()) {
        problem_->setText(QString::fromStdString(warning));
        problem_->show();
    }
    show(saved_);
}

void PublishingPanel::show(const PublishSettings& s)
{
    enabled_->setChecked(s.enabled);
    broker_->setText(QString::fromStdString(s.brokerUrl));
    clientId_->setText(QString::fromStdString(s.clientId));
    userName_->setText(QString::fromStdString(s.userName));
    // The saved password is never copied into the field; the placeholder only says one exists, and
    // the forget box is usable only then.
    password_->clear();
    password_->setPlaceholderText(s.password.empty() ? QString()
                                                     : QStringLiteral("saved; type to replace"));
    forgetPassword_->setEnabled(!s.password.empty());
    caFile_->setText(QString::fromStdString(s.caFile));
    prefix_->setText(QString::fromStdString(s.topicPrefix));
    station_->setText(QString::fromStdString(s.station));
    qos_->setValue(s.qos);
    queueLimit_->setValue(s.queueLimit);
    queueFolder_->setText(QString::fromStdString(s.queueDirectory));
    batching_->setChecked(s.batching);
    batchMs_->setValue(s.batchMs);
    batchReadings_->setValue(s.batchReadings);
    // Set directly because toggled fires only on a change: with batching off, the already
    // unchecked box emits nothing and the row would stay enabled.
    batchRow_->setEnabled(s.batching);
}

PublishSettings PublishingPanel::settings() const
{
    // Starts from saved_, so values without a field pass through unchanged.
    PublishSettings s = saved_;
    s.enabled = enabled_->isChecked();
    s.brokerUrl = Text(broker_).toStdString();
    s.clientId = Text(clientId_).toStdString();
    s.userName = Text(userName_).toStdString();
    // A typed password wins over the forget box; with nothing typed and the box off, the saved
    // password stays.
    if (!password_->text().isEmpty())
        s.password = password_->text().toStdString();
    else if (forgetPassword_->isChecked())
        s.password.clear();
    s.caFile = Text(caFile_).toStdString();
    s.topicPrefix = Text(prefix_).toStdString();
    s.station = Text(station_).toStdString();
    s.qos = qos_->value();
    s.queueLimit = queueLimit_->value();
    s.queueDirectory = Text(queueFolder_).toStdString();
    s.batching = batching_->isChecked();
    s.batchMs = batchMs_->value();
    s.batchReadings = batchReadings_->value();
    return s;
}

QString PublishingPanel::problem() const
{
    // Hidden means no problem, even if an older text remains in the label.
    return problem_->isHidden() ? QString() : problem_->text();
}

void PublishingPanel::accept()
{
    const PublishSettings s = settings();
    std::string error;
    // Short-circuit order matters. Disabled settings skip the check and are still saved. A failed
    // check writes nothing, and a failed save starts nothing. A failed start happens after the
    // file is already written.
    const bool ok = (!s.enabled || CheckPublishSettings(s, error)) &&
                    SavePublishSettings(PublishSettingsWritePath(), s, error) &&
                    StartProgramPublisher(s, error);
    // Refreshed on success and failure alike, so a failed start also shows its reason in the
    // status.
    status_->setText(ProgramPublisherStatusText());
    if (!ok) {
        problem_->setText(QString::fromStdString(error));
        problem_->show();
        return;
    }
    // saved_ follows only a complete success; after any failure the panel stays open with the
    // fields as typed.
    saved_ = s;
    QDialog::accept();
}

void InstallPublishingMenuItem()
{
    QWidget* window = PanelWidget(Panels().mainPanel);
    auto* configure =
        window ? window->findChild<QMenu*>(QStringLiteral("MENUBAR_CONFIGURE")) : nullptr;
    // Without a main panel or a Configure menu, the menu bar is left unchanged.
    if (configure == nullptr)
        return;
    configure->addSeparator();
    QAction* item = configure->addAction(QStringLiteral("P&ublishing..."));
    item->setObjectName(QStringLiteral("MENUBAR_CONFIGURE_PUBLISHING"));
    item->setToolTip(QStringLiteral("Publishing readings to an MQTT broker"));
    // Becomes null if the menu is deleted, so the lambda never reaches through a dangling menu
    // pointer.
    const QPointer<QMenu> owner(configure);
    QObject::connect(item, &QAction::triggered, item, [window, item, owner] {
        // Not while the Configure menu is dimmed (a run, a locked program),
        // also not through a shortcut.
        if (!item->isEnabled() || owner.isNull() || !owner->menuAction()->isEnabled())
            return;
        // Modal dialog on the stack: exec returns after OK or Cancel and the panel is then
        // destroyed, so the next open reloads the file.
        PublishingPanel panel(window);
        panel.exec();
    });
}
