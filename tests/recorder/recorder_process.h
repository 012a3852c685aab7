// Runs the real quarvel-recorder for a test: without a display (no DISPLAY,
// WAYLAND_DISPLAY or QT_QPA_PLATFORM in its environment), with its standard
// error collected; configuration files and ComPorts.cfg written from records.
#pragma once

#include "core/configuration/config_file_layout.h"
#include "core/configuration/config_record.h"
#include "core/ini/ini_store.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

class RecorderProcess {
public:
    explicit RecorderProcess(const QStringList& arguments)
        : RecorderProcess(QStringLiteral(QUARVEL_BIN_DIR "/quarvel-recorder"), arguments, {})
    {
    }
    RecorderProcess(const QStringList& arguments, const QProcessEnvironment& env)
        : RecorderProcess(QStringLiteral(QUARVEL_BIN_DIR "/quarvel-recorder"), arguments, {}, env)
    {
    }
    // Another copy of the binary, with variables set (an empty value removes one).
    RecorderProcess(const QString& program, const QStringList& arguments,
                    const std::vector<std::pair<QString, QString>>& variables,
                    QProcessEnvironment env = QProcessEnvironment::systemEnvironment())
    {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        for (const auto& [name, value] : variables) {
            if (value.isEmpty())
                env.remove(name);
            else
                env.insert(name, value);
        }
        process_.setProcessEnvironment(env);
        process_.start(program, arguments);
    }
    ~RecorderProcess()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    RecorderProcess(const RecorderProcess&) = delete;
    RecorderProcess& operator=(const RecorderProcess&) = delete;

    // Waits for the end; false when it did not come in time or was a crash.
    bool finish(int timeoutMs = 30000)
    {
        const bool ended = process_.waitForFinished(timeoutMs);
        readErrors();
        return ended && process_.exitStatus() == QProcess::NormalExit;
    }
    void terminate() { process_.terminate(); } // SIGTERM
    int exitCode() const { return process_.exitCode(); }
    qint64 pid() const { return process_.processId(); }
    bool running() const { return process_.state() != QProcess::NotRunning; }
    const std::string& errors()
    {
        readErrors();
        return errors_;
    }
    // Waits until standard error holds the text.
    bool waitForError(const std::string& text, int timeoutMs = 20000)
    {
        QElapsedTimer clock;
        clock.start();
        while (errors().find(text) == std::string::npos) {
            if (clock.hasExpired(timeoutMs) || !running())
                return errors().find(text) != std::string::npos;
            process_.waitForReadyRead(100);
        }
        return true;
    }

private:
    void readErrors() { errors_ += process_.readAllStandardError().toStdString(); }

    QProcess process_;
    std::string errors_;
};

// Every event line begins with the local date and time (ISO 8601, with
// milliseconds and the offset from UTC).
inline bool EveryLineHasATimestamp(const std::string& errors)
{
    static const QRegularExpression stamp(
        QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}([+-]\d\d:\d\d|Z) \S)"));
    const QStringList lines = QString::fromStdString(errors).split('\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        if (!stamp.match(line).hasMatch()) {
            ADD_FAILURE() << "event line without a timestamp: " << line.toStdString();
            return false;
        }
    }
    return !lines.isEmpty();
}

inline void WriteComPorts(const std::string& directory, int comPort, const QString& device)
{
    IniText store = Ini_New(0);
    Ini_PutString(store, "COM PORTS", "COM" + std::to_string(comPort), device.toStdString());
    ASSERT_EQ(Ini_WriteToFile(store, directory + "/ComPorts.cfg"), kIniOk);
    Ini_Dispose(store);
}

// The header of an output data file and its rows, each row without the date
// and time (whose shape is checked: MM-DD-YYYY TAB HH:MM:SS TAB).
struct OutputFileParts {
    std::string header;
    std::vector<std::string> rows;
    bool wellFormed = false; // every row stamped and ending with CR LF
};

inline OutputFileParts SplitOutputFile(const std::string& bytes)
{
    static const QRegularExpression stamp(QStringLiteral(R"(^\d\d-\d\d-\d{4}\t\d\d:\d\d:\d\d\t)"));
    OutputFileParts parts;
    const std::size_t titles = bytes.find("\r\nDATE\tTIME\t");
    if (titles == std::string::npos)
        return parts;
    const std::size_t headerEnd = bytes.find("\r\n", titles + 2);
    if (headerEnd == std::string::npos)
        return parts;
    parts.header = bytes.substr(0, headerEnd + 2);
    parts.wellFormed = true;
    std::size_t at = headerEnd + 2;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) {
            parts.wellFormed = false; // a torn last row
            break;
        }
        const std::string row = bytes.substr(at, end - at);
        if (!stamp.match(QString::fromStdString(row)).hasMatch())
            parts.wellFormed = false;
        parts.rows.push_back(row.size() >= 20 ? row.substr(20) : row);
        at = end + 2;
    }
    return parts;
}
