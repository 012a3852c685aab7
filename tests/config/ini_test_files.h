// Small file helpers for the configuration tests: a temporary directory and
// whole-file byte reads and writes.
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// QTemporaryDir makes a unique directory when constructed and deletes it with its contents when
// destroyed, so the paths handed out are only usable while this object lives.
class TemporaryDirectory {
public:
    TemporaryDirectory() { EXPECT_TRUE(dir_.isValid()); }
    std::string path() const { return dir_.path().toStdString(); }
    std::string file(const std::string& name) const
    {
        return dir_.filePath(QString::fromStdString(name)).toStdString();
    }
    // Names of the files in the directory, sorted.
    std::vector<std::string> fileNames() const
    {
        std::vector<std::string> names;
        // The listing holds regular and hidden files, but no subdirectories or . and ..; a QDir
        // made from a path sorts by name, ignoring case.
        for (const QString& name : QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden))
            names.push_back(name.toStdString());
        return names;
    }

private:
    QTemporaryDir dir_;
};

inline void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    QFile file(QString::fromStdString(path));
    // ASSERT in a void helper returns only from the helper, so the calling test goes on after a
    // failed write.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path;
    ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())),
              static_cast<qint64>(bytes.size()));
}

inline std::string ReadFileBytes(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll().toStdString();
}
