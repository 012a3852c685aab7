// Saving an INI text never loses the old file: failures leave it whole and no
// temporary file behind, and a process killed while saving leaves either the
// old or the new file.
#include "core/ini/ini_store.h"

#include "support/test_files.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <random>
#include <thread>

namespace {

// Ini_Dispose runs whenever a Store goes out of scope, even when an ASSERT leaves the test early.
struct StoreDeleter {
    void operator()(IniStore* store) const { Ini_Dispose(store); }
};
using Store = std::unique_ptr<IniStore, StoreDeleter>;

// There is one 1000-character item per started 1000 bytes: 10 gives 1 item, 40000 gives 40, 300000
// gives 300.
Store StoreOfSize(std::size_t bytes)
{
    Store store(Ini_New(0));
    for (std::size_t i = 0; i * 1000 < bytes; ++i)
        Ini_PutString(store.get(), "S", "Item " + std::to_string(i), std::string(1000, 'n'));
    return store;
}

// ini$$0 and ini$$2 are taken, so the save must use another name. Afterwards only config.cfg is
// new, with no ini$$1.CVI left behind.
TEST(IniFileWrite, usesTheLowestFreeTemporaryNameAndLeavesOthersAlone)
{
    TemporaryDirectory dir;
    WriteFileBytes(dir.file("ini$$0.CVI"), "keep 0");
    WriteFileBytes(dir.file("ini$$2.CVI"), "keep 2");
    Store store = StoreOfSize(10);
    ASSERT_EQ(Ini_WriteToFile(store.get(), dir.file("config.cfg")), kIniOk);
    EXPECT_EQ(dir.fileNames(),
              (std::vector<std::string>{"config.cfg", "ini$$0.CVI", "ini$$2.CVI"}));
    EXPECT_EQ(ReadFileBytes(dir.file("ini$$0.CVI")), "keep 0");
    EXPECT_EQ(ReadFileBytes(dir.file("ini$$2.CVI")), "keep 2");
}

TEST(IniFileWrite, allTemporaryNamesTakenLeavesTheTargetAlone)
{
    TemporaryDirectory dir;
    // All 1000 names, 0 through 999, are taken by files just written. Young files are never
    // cleared as abandoned.
    for (int n = 0; n <= 999; ++n)
        WriteFileBytes(dir.file("ini$$" + std::to_string(n) + ".CVI"), "");
    WriteFileBytes(dir.file("config.cfg"), "old");
    Store store = StoreOfSize(10);
    EXPECT_EQ(Ini_WriteToFile(store.get(), dir.file("config.cfg")), kIniTempNamesTaken);
    EXPECT_EQ(ReadFileBytes(dir.file("config.cfg")), "old");
    EXPECT_EQ(dir.fileNames().size(), 1001u);
}

TEST(IniFileWrite, targetThatCannotBeWrittenIsRefused)
{
    TemporaryDirectory dir;
    Store store = StoreOfSize(10);
    // A missing directory, a directory itself and an empty path are all refused before any file is
    // created.
    EXPECT_EQ(Ini_WriteToFile(store.get(), dir.file("missing/config.cfg")), kIniAccessDenied);
    EXPECT_EQ(Ini_WriteToFile(store.get(), dir.path()), kIniAccessDenied);
    EXPECT_EQ(Ini_WriteToFile(store.get(), ""), kIniAccessDenied);
    EXPECT_TRUE(dir.fileNames().empty());
}

TEST(IniFileWrite, readOnlyDirectoryKeepsTheOldFile)
{
    // The test is skipped where the self-bind mount cannot be made.
    TemporaryMount mount(TemporaryMount::Kind::SelfBind);
    SKIP_UNLESS_MOUNTED(mount);
    WriteFileBytes(mount.dir().file("config.cfg"), "old");
    ASSERT_TRUE(mount.makeReadOnly());
    Store store = StoreOfSize(10);
    EXPECT_EQ(Ini_WriteToFile(store.get(), mount.dir().file("config.cfg")), kIniAccessDenied);
    EXPECT_EQ(Ini_WriteToFile(store.get(), mount.dir().file("new.cfg")), kIniAccessDenied);
    EXPECT_EQ(ReadFileBytes(mount.dir().file("config.cfg")), "old");
    EXPECT_EQ(mount.dir().fileNames(), std::vector<std::string>{"config.cfg"});
}

TEST(IniFileWrite, fullDiskKeepsTheOldFile)
{
    // The 64k tmpfs holds the 40000-byte store while the old file is small. 70000 is over the size
    // of the disk, and 300000 is far over it.
    TemporaryMount mount(TemporaryMount::Kind::Tmpfs, "64k");
    SKIP_UNLESS_MOUNTED(mount);
    WriteFileBytes(mount.dir().file("config.cfg"), "old");
    for (const std::size_t size : {40000u, 70000u, 300000u}) {
        Store store = StoreOfSize(size);
        const int status = Ini_WriteToFile(store.get(), mount.dir().file("config.cfg"));
        if (size == 40000u) {
            // Fits once (the old file is replaced only after the new one is whole).
            EXPECT_EQ(status, kIniOk);
            // "old" is restored, so the failing rounds can check that it survives.
            WriteFileBytes(mount.dir().file("config.cfg"), "old");
            continue;
        }
        EXPECT_EQ(status, kIniDiskFull) << size;
        EXPECT_EQ(ReadFileBytes(mount.dir().file("config.cfg")), "old") << size;
        EXPECT_EQ(mount.dir().fileNames(), std::vector<std::string>{"config.cfg"}) << size;
    }
    // The space of the failed attempts is free again.
    EXPECT_EQ(Ini_WriteToFile(StoreOfSize(10).get(), mount.dir().file("config.cfg")), kIniOk);
}

TEST(IniFileWrite, processKilledWhileSavingLeavesAWholeFile)
{
    TemporaryDirectory dir;
    const std::string target = dir.file("config.cfg");
    // The fixed seed makes the kill delays, 0 to 39 ms, repeat from run to run.
    std::mt19937 random(12345);
    for (int round = 0; round < 15; ++round) {
        QProcess saver;
        saver.start(INI_SAVE_LOOP_PATH, {QString::fromStdString(target)});
        // The wait is for the saver's first output, so the kill falls within its saving loop
        // rather than its start-up.
        ASSERT_TRUE(saver.waitForReadyRead(20000)) << "the saving process did not start";
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 40));
        saver.kill();
        saver.waitForFinished(5000);

        const std::string content = ReadFileBytes(target);
        Store store(Ini_New(0));
        // Whatever file is there must parse, have equal first and last 500-character items, be
        // over 1000000 bytes, and end in a blank line, whether it is the old file or the new one.
        ASSERT_EQ(Ini_ReadFromFile(store.get(), target), kIniOk);
        std::string first;
        std::string last;
        Ini_GetStringIntoBuffer(store.get(), "Section", "Item 0", first, 1024);
        Ini_GetStringIntoBuffer(store.get(), "Section", "Item 1999", last, 1024);
        ASSERT_EQ(first.size(), 500u) << "round " << round;
        EXPECT_EQ(last, first) << "round " << round << ": a torn file";
        EXPECT_TRUE(content.size() > 1000000u && content.substr(content.size() - 4) == "\r\n\r\n")
            << "round " << round;
    }
    // A temporary file left by a killed save does not block the next one.
    EXPECT_EQ(Ini_WriteToFile(StoreOfSize(10).get(), target), kIniOk);
}

struct stat StatOf(const std::string& path)
{
    // lstat reports a symbolic link itself, not the file it points to.
    struct stat info = {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

// A file as a killed save leaves it: the start of an INI text, last written
// an hour ago.
void WriteAbandonedTemporaryFile(const std::string& path, const std::string& bytes = "[S]\r\n")
{
    WriteFileBytes(path, bytes);
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
}

std::string TemporaryName(int number)
{
    return "ini$$" + std::to_string(number) + ".CVI";
}

TEST(IniFileWrite, replacedFileKeepsItsModeAndOwner)
{
    TemporaryDirectory dir;
    const std::string target = dir.file("config.cfg");
    const uid_t nobody = 65534;
    for (const mode_t mode : {0600u, 0640u, 0604u}) {
        WriteFileBytes(target, "old");
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        // Changing the owner may need privileges, so the owner is checked only when the chown
        // succeeded.
        const bool chowned = ::chown(target.c_str(), nobody, nobody) == 0;
        ASSERT_EQ(Ini_WriteToFile(StoreOfSize(10).get(), target), kIniOk);
        const struct stat info = StatOf(target);
        EXPECT_EQ(info.st_mode & 07777, mode) << std::oct << mode;
        if (chowned) {
            EXPECT_EQ(info.st_uid, nobody);
            EXPECT_EQ(info.st_gid, nobody);
        }
        // The contents changed, so the mode and owner above belong to the replaced file.
        EXPECT_NE(ReadFileBytes(target), "old");
    }
}

TEST(IniFileWrite, temporaryFilesOfKilledSavesAreClearedOthersStay)
{
    TemporaryDirectory dir;
    // All 1000 names start as abandoned files. Some are then replaced by the exceptions below: 3
    // young, 4 not an INI text, 5 a link, 6 another owner, 7 locked, and ini$$007 a name of
    // another form.
    for (int n = 0; n <= 999; ++n)
        WriteAbandonedTemporaryFile(dir.file(TemporaryName(n)));
    // Not abandoned, or not ours: a save in progress (young, or holding its
    // lock), a file of another kind, a link, a file of another user, a name of
    // another form.
    WriteFileBytes(dir.file(TemporaryName(3)), "[young]");
    WriteAbandonedTemporaryFile(dir.file(TemporaryName(4)), "not an INI text");
    QFile::remove(QString::fromStdString(dir.file(TemporaryName(5))));
    WriteAbandonedTemporaryFile(dir.file("elsewhere"));
    ASSERT_TRUE(QFile::link(QString::fromStdString(dir.file("elsewhere")),
                            QString::fromStdString(dir.file(TemporaryName(5)))));
    const bool chowned = ::chown(dir.file(TemporaryName(6)).c_str(), 65534, 65534) == 0;
    // The exclusive flock is held on this descriptor through the save, and it is closed only at
    // the end.
    const int locked = ::open(dir.file(TemporaryName(7)).c_str(), O_RDONLY);
    ASSERT_EQ(::flock(locked, LOCK_EX | LOCK_NB), 0);
    WriteAbandonedTemporaryFile(dir.file("ini$$007.CVI"));

    ASSERT_EQ(Ini_WriteToFile(StoreOfSize(10).get(), dir.file("config.cfg")), kIniOk);
    // Everything not listed, ini$$0 to 2 and 8 to 999, must be gone after the save.
    std::vector<std::string> kept = {"config.cfg", "elsewhere", TemporaryName(3), TemporaryName(4),
                                     TemporaryName(5)};
    if (chowned)
        kept.push_back(TemporaryName(6));
    kept.push_back(TemporaryName(7));
    kept.push_back("ini$$007.CVI");
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(dir.entries(), kept);
    ::close(locked);
}

TEST(IniFileWrite, temporaryNamesAllInUseFailTheSaveAndKeepThem)
{
    TemporaryDirectory dir;
    for (int n = 0; n <= 999; ++n)
        WriteFileBytes(dir.file(TemporaryName(n)), "[save in progress]");
    WriteFileBytes(dir.file("config.cfg"), "old");
    EXPECT_EQ(Ini_WriteToFile(StoreOfSize(10).get(), dir.file("config.cfg")), kIniTempNamesTaken);
    EXPECT_EQ(ReadFileBytes(dir.file("config.cfg")), "old");
    EXPECT_EQ(dir.entries().size(), 1001u);
}

} // namespace
