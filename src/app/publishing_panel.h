// Configure > Publishing: a small modal panel with the publisher's settings
// (publishing_settings.h). The password field is masked and starts empty:
// the saved password is never put back into a field; leaving it empty keeps
// it, and a box forgets it. OK checks and saves the settings file (0600) and
// restarts the program's publisher; a problem is shown in the panel, which
// stays open with everything typed.
#pragma once

#include "publish/publish_settings.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

class PublishingPanel final : public QDialog {
public:
    explicit PublishingPanel(QWidget* parent = nullptr);

    // The settings as the fields give them (the saved password where the
    // field is empty and the forget box is off).
    PublishSettings settings() const;
    // The problem shown, "" when none.
    QString problem() const;
    void accept() override;

private:
    void show(const PublishSettings& settings);

    PublishSettings saved_;
    QCheckBox* enabled_;
    QLineEdit* broker_;
    QLineEdit* clientId_;
    QLineEdit* userName_;
    QLineEdit* password_;
    QCheckBox* forgetPassword_;
    QLineEdit* caFile_;
    QLineEdit* prefix_;
    QLineEdit* station_;
    QSpinBox* qos_;
    QSpinBox* queueLimit_;
    QLineEdit* queueFolder_;
    QCheckBox* batching_;
    QWidget* batchRow_;
    QSpinBox* batchMs_;
    QSpinBox* batchReadings_;
    QLabel* status_;
    QLabel* problem_;
};

// Adds the Publishing item after the Configure menu's own items.
void InstallPublishingMenuItem();
