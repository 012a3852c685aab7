// File helpers shared by the tests: a temporary directory, whole-file bytes,
// CR LF lines, and a file system mounted over a directory to make writes fail.
// Header-only (Qt Core and GoogleTest) so that the tests without widgets can
// use it as well.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

class TemporaryDirectory {
public:
    TemporaryDirectory() { EXPECT_TRUE(dir_.isValid()); }
    std::string path() const { return dir_.path().toStdString(); }
    std::string file(const std::string& name) const
    {
        return dir_.filePath(QString::fromStdString(name)).toStdString();
    }
    // Every entry of the directory (files and folders), hidden ones included, sorted.
    std::vector<std::string> entries() const
    {
        return names(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // Names of the files in the directory, hidden ones included, sorted.
    std::vector<std::string> fileNames() const { return names(QDir::Files | QDir::Hidden); }

private:
    std::vector<std::string> names(QDir::Filters filters) const
    {
        std::vector<std::string> result;
        for (const QString& name : QDir(dir_.path()).entryList(filters))
            result.push_back(name.toStdString());
        return result;
    }

    QTemporaryDir dir_;
};

inline void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    QFile file(QString::fromStdString(path));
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

// The lines of a text, split at CR LF; a last line without a line end counts.
inline std::vector<std::string> CrLfLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

inline bool RunCommand(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// A directory on a file system of its own for the length of a test: a small
// tmpfs of the given size (e.g. "16k") that can be filled, or the directory
// bound onto itself so that it can be made read-only (everything here runs as
// root, where chmod does not help).
class TemporaryMount {
public:
    enum class Kind { Tmpfs, SelfBind };
    explicit TemporaryMount(Kind kind, const QString& tmpfsSize = QStringLiteral("16k"))
    {
        const QString path = QString::fromStdString(dir_.path());
        mounted_ =
            kind == Kind::Tmpfs
                ? RunCommand("mount", {"-t", "tmpfs", "-o", "size=" + tmpfsSize, "tmpfs", path})
                : RunCommand("mount", {"--bind", path, path});
    }
    ~TemporaryMount()
    {
        if (mounted_)
            RunCommand("umount", {QString::fromStdString(dir_.path())});
    }
    TemporaryMount(const TemporaryMount&) = delete;
    TemporaryMount& operator=(const TemporaryMount&) = delete;

    bool mounted() const { return mounted_; }
    const TemporaryDirectory& dir() const { return dir_; }
    bool makeReadOnly() const
    {
        return RunCommand("mount", {"-o", "remount,ro,bind", QString::fromStdString(dir_.path())});
    }
    bool makeWritable() const
    {
        return RunCommand("mount", {"-o", "remount,rw,bind", QString::fromStdString(dir_.path())});
    }
    // Takes every free byte of the file system with one file.
    void fill() const
    {
        QFile file(QString::fromStdString(dir_.file("filling")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const std::string block(512, 'x');
        while (file.write(block.data(), static_cast<qint64>(block.size())) > 0) {
        }
    }

private:
    TemporaryDirectory dir_;
    bool mounted_ = false;
};

#define SKIP_UNLESS_MOUNTED(mount)                                                                 \
    if (!(mount).mounted())                                                                        \
    GTEST_SKIP() << "cannot mount a file system here (needs root and mount rights)"
