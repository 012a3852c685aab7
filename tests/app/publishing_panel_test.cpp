// Configure > Publishing: the item after the Configure menu's own items and
// dimmed with it; the panel never shows the saved password, keeps what was
// typed when the settings cannot be used, and saves an owner-only file that
// restarts the publisher; the status label follows the publisher.
#include "app/program_publisher.h"
#include "app/publishing_panel.h"
#include "app/startup.h"
#include "core/runtime/program_layout.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_access.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class PublishingPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProgramLayout layout;
        layout.resourceDirectory = QCoreApplication::applicationDirPath().toStdString();
        layout.programDirectory = directory_.path().toStdString();
        ASSERT_EQ(StartQuarvel(layout), 1);
    }
    void TearDown() override
    {
        StopProgramPublisher();
        ShutDownQuarvel();
        ResetProgramLayout();
    }
    QString settingsPath() const { return directory_.filePath("Publishing.cfg"); }
    QByteArray settingsBytes() const
    {
        QFile file(settingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir directory_;
};

TEST_F(PublishingPanelTest, theItemFollowsTheConfigureItemsAndIsDimmedWithTheirMenu)
{
    auto* configure = PanelWidget(Panels().mainPanel)->findChild<QMenu*>("MENUBAR_CONFIGURE");
    ASSERT_NE(configure, nullptr);
    QStringList before;
    for (QAction* a : configure->actions())
        before << a->text();
    InstallPublishingMenuItem();
    const QList<QAction*> after = configure->actions();
    ASSERT_EQ(after.size(), before.size() + 2); // a separator and the item
    for (qsizetype i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i]->text(), before[i]);
    EXPECT_EQ(after.back()->text(), "P&ublishing...");
    // While the menu is dimmed (a run, a locked program) the item does nothing.
    configure->menuAction()->setEnabled(false);
    after.back()->trigger();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(PublishingPanelTest, theSavedPasswordIsNeverShownAndBadSettingsKeepThePanelOpen)
{
    PublishSettings saved;
    saved.password = "s3cret-word";
    saved.userName = "line1";
    std::string error;
    ASSERT_TRUE(SavePublishSettings(settingsPath().toStdString(), saved, error)) << error;

    PublishingPanel panel;
    auto* password = panel.findChild<QLineEdit*>("PUBLISHING_PASSWORD");
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    for (const QLineEdit* field : panel.findChildren<QLineEdit*>())
        EXPECT_FALSE(field->text().contains("s3cret")) << field->objectName().toStdString();
    for (const QLabel* label : panel.findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains("s3cret"));
    EXPECT_EQ(panel.settings().password, "s3cret-word") << "an empty field keeps it";

    // A URL with credentials is refused in the panel; the file stays as it was.
    const QByteArray before = settingsBytes();
    panel.findChild<QCheckBox*>("PUBLISHING_ENABLED")->setChecked(true);
    panel.findChild<QLineEdit*>("PUBLISHING_BROKER")->setText("mqtt://u:p@127.0.0.1:1");
    panel.accept();
    EXPECT_NE(panel.result(), QDialog::Accepted);
    EXPECT_TRUE(panel.problem().contains("can not hold a user name or password"));
    EXPECT_EQ(settingsBytes(), before);
    EXPECT_EQ(panel.findChild<QLineEdit*>("PUBLISHING_BROKER")->text(), "mqtt://u:p@127.0.0.1:1");

    // Mended and a new password typed: saved owner-only, the publisher runs.
    panel.findChild<QLineEdit*>("PUBLISHING_BROKER")->setText("mqtt://127.0.0.1:1");
    panel.findChild<QLineEdit*>("PUBLISHING_QUEUE_FOLDER")->setText(directory_.filePath("queue"));
    password->setText("new-word");
    QWidget* status = MakePublishingStatusWidget(nullptr);
    panel.accept();
    EXPECT_EQ(panel.result(), QDialog::Accepted) << panel.problem().toStdString();
    EXPECT_EQ(QFile::permissions(settingsPath()) &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    EXPECT_TRUE(settingsBytes().contains("Password = \"new-word\""));
    EXPECT_TRUE(ProgramPublisher().running());
    for (int i = 0; i < 50 && !ProgramPublisherStatusText().contains("not connected"); ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    EXPECT_TRUE(ProgramPublisherStatusText().startsWith("Publishing: not connected"))
        << ProgramPublisherStatusText().toStdString();
    EXPECT_FALSE(ProgramPublisherStatusText().contains("new-word"));
    QCoreApplication::processEvents();
    delete status;
}

// Every text field is wide enough for a broker URL and for its hint (the
// number boxes hold numbers).
TEST_F(PublishingPanelTest, fieldsAreWideEnoughForTheirTextAndHints)
{
    PublishingPanel panel;
    panel.QDialog::show();
    QCoreApplication::processEvents();
    for (const QLineEdit* field : panel.findChildren<QLineEdit*>()) {
        if (qobject_cast<const QAbstractSpinBox*>(field->parentWidget()) != nullptr)
            continue;
        SCOPED_TRACE(field->objectName().toStdString());
        const QFontMetrics metrics = field->fontMetrics();
        const int room = field->contentsRect().width() - 8; // the frame's and text margins
        EXPECT_GE(room, metrics.horizontalAdvance(field->placeholderText()));
        EXPECT_GE(room, metrics.horizontalAdvance("mqtts://broker.plant.example:8883"));
    }
    panel.hide();
}

// The settings file is read as it is: one that others can read is warned
// about and keeps its mode; a FIFO in its place is refused without waiting.
// Batching is set in the panel: the window and the count only while it is
// on, saved in the file and shown again the next time.
TEST_F(PublishingPanelTest, batchingIsSetInThePanelAndSaved)
{
    {
        PublishingPanel panel;
        auto* batching = panel.findChild<QCheckBox*>("PUBLISHING_BATCHING");
        auto* window = panel.findChild<QSpinBox*>("PUBLISHING_BATCH_MS");
        auto* count = panel.findChild<QSpinBox*>("PUBLISHING_BATCH_READINGS");
        ASSERT_NE(batching, nullptr);
        ASSERT_NE(window, nullptr);
        ASSERT_NE(count, nullptr);
        EXPECT_FALSE(batching->isChecked());
        EXPECT_FALSE(window->isEnabled());
        batching->setChecked(true);
        EXPECT_TRUE(window->isEnabled());
        EXPECT_TRUE(count->isEnabled());
        window->setValue(250);
        count->setValue(20000); // beyond what the file takes: held at its most
        EXPECT_EQ(count->value(), 10000);
        count->setValue(50);
        panel.accept();
        EXPECT_EQ(panel.result(), QDialog::Accepted) << panel.problem().toStdString();
    }
    const QByteArray bytes = settingsBytes();
    EXPECT_TRUE(bytes.contains("Batching = 1")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("BatchMs = 250")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("BatchReadings = 50")) << bytes.toStdString();
    PublishingPanel again;
    EXPECT_TRUE(again.findChild<QCheckBox*>("PUBLISHING_BATCHING")->isChecked());
    EXPECT_EQ(again.findChild<QSpinBox*>("PUBLISHING_BATCH_MS")->value(), 250);
    EXPECT_EQ(again.settings().batchReadings, 50);
}

TEST_F(PublishingPanelTest, theSettingsFileIsReadWithoutChangingIt)
{
    QFile file(settingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[PUBLISHING]\nEnabled = 0\nUserName = \"line1\"\n");
    file.close();
    const auto readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                          QFileDevice::ReadGroup | QFileDevice::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(settingsPath(), readable));
    {
        PublishingPanel panel;
        EXPECT_TRUE(panel.problem().contains("can be read by other users"))
            << panel.problem().toStdString();
        EXPECT_EQ(panel.settings().userName, "line1");
    }
    struct stat info = {};
    ASSERT_EQ(::stat(settingsPath().toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);

    ASSERT_TRUE(QFile::remove(settingsPath()));
    ASSERT_EQ(::mkfifo(settingsPath().toLocal8Bit().constData(), 0600), 0);
    PublishingPanel panel; // waits forever when the FIFO is opened for reading
    EXPECT_TRUE(panel.problem().contains("is not a regular file")) << panel.problem().toStdString();
}

} // namespace
