/*
 * Keeps the same contract through QFileInfo and QFile. Existence and kind are checked before
 * opening. A symlink in InItsFolder mode is refused when its target's canonical folder differs
 * from the canonical folder that holds it. The read asks for one byte past maxBytes, so a longer
 * file shows up as TooLarge.
 */
#include "core/platform/settings_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

SettingsFileBytes ReadSettingsFile(const std::string& path, std::size_t maxBytes,
                                   SettingsFilePlace place)
{
    SettingsFileBytes result;
    const QString name = QString::fromStdString(path);
    const QFileInfo info(name);
    if (path.empty() || !info.exists()) {
        result.outcome = SettingsFileOutcome::Missing;
        return result;
    }
    if (!info.isFile()) {
        result.outcome = SettingsFileOutcome::NotRegular;
        return result;
    }
    // Example: "C:/app/a.ini" linking to "C:/app/b.ini" gives "C:/app" on both sides and is
    // accepted.
    if (place == SettingsFilePlace::InItsFolder && info.isSymLink() &&
        QFileInfo(info.canonicalFilePath()).absolutePath() !=
            QFileInfo(info.absolutePath()).canonicalFilePath()) {
        result.outcome = SettingsFileOutcome::LinkOutOfFolder;
        return result;
    }
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        result.outcome = SettingsFileOutcome::Unreadable;
        // The reason is Qt's error text for the failed open.
        result.reason = file.errorString().toStdString();
        return result;
    }
    // With maxBytes 1000 this asks for 1001 bytes, and a file that delivers 1001 is refused.
    const QByteArray bytes = file.read(static_cast<qint64>(maxBytes) + 1);
    if (static_cast<std::size_t>(bytes.size()) > maxBytes) {
        result.outcome = SettingsFileOutcome::TooLarge;
        return result;
    }
    result.bytes.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    result.outcome = SettingsFileOutcome::Read;
    return result;
}

bool IsReplaceableByASave(const std::string& path)
{
    const QFileInfo info(QString::fromStdString(path));
    // isFile follows links, so a link to a file is replaceable and a link to a folder is not. A
    // dangling link does not exist, so it counts as replaceable.
    return !info.exists() || info.isFile();
}
