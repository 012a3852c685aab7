// Settings and configuration files are read only when they are regular files
// of a bounded size (a FIFO or device in their place is refused without
// waiting on it), and saves replace only regular files, never writing through
// a link to a device.
#include "core/ini/ini_store.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tests how the ini store reads and writes settings files when the path holds something other than
// a plain file. Each read case puts a FIFO, a folder, a device link, a link beside or outside the
// folder, or an oversized file in a temporary directory. It then reads that path both as a program
// file and as a configuration file, and each kind of read has its own expected status.
// WithoutWaiting runs every read or write on a separate thread, so a call blocked on a FIFO fails
// the test instead of hanging it. The write tests check that a device link and a FIFO are refused
// and left in place, that no temporary file remains, and which mode a new or replaced file gets.
struct StoreDeleter {
    void operator()(IniStore* store) const { Ini_Dispose(store); }
};
using Store = std::unique_ptr<IniStore, StoreDeleter>;

const std::string kText = "[S]\r\nKey = 7\r\n";

// Uses lstat, so a link reports its own type and not its target's; a missing path gives -1.
int ModeOf(const std::string& path)
{
    struct stat info = {};
    return ::lstat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode) : -1;
}

// Runs the call; a call still waiting after 5 s is released by opening the
// FIFO for writing, and fails the test.
int WithoutWaiting(const std::string& fifo, const std::function<int()>& call)
{
    // std::launch::async forces a separate thread, so wait_for can really time out while the call
    // is blocked.
    auto result = std::async(std::launch::async, call);
    if (result.wait_for(std::chrono::seconds(5)) == std::future_status::ready)
        return result.get();
    ADD_FAILURE() << "the call waits on the FIFO " << fifo;
    // A writer that comes and goes lets the open return and the read end.
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0)
        ::close(writer);
    // The call must have returned before the future is dropped, because the destructor of an async
    // future also waits for it.
    result.wait();
    return 1;
}

struct ReadCase {
    const char* name;
    // Puts something at dir/file; returns the path to read.
    std::function<std::string(TemporaryDirectory&, TemporaryDirectory&)> make;
    int programFileStatus;
    int configurationStatus;
};

TEST(SettingsFileRead, takesOnlyRegularFilesOfBoundedSizeAndProgramFilesFromTheirFolder)
{
    const std::vector<ReadCase> cases = {
        {"regular file",
         [](TemporaryDirectory& d, TemporaryDirectory&) {
             WriteFileBytes(d.file("a.cfg"), kText);
             return d.file("a.cfg");
         },
         kIniOk, kIniOk},
        {"FIFO",
         [](TemporaryDirectory& d, TemporaryDirectory&) {
             EXPECT_EQ(::mkfifo(d.file("a.cfg").c_str(), 0600), 0);
             return d.file("a.cfg");
         },
         kIniNotRegularFile, kIniCannotOpenFile},
        {"folder",
         [](TemporaryDirectory& d, TemporaryDirectory&) {
             QDir().mkpath(QString::fromStdString(d.file("a.cfg")));
             return d.file("a.cfg");
         },
         kIniNotRegularFile, kIniCannotOpenFile},
        {"link to a device",
         [](TemporaryDirectory& d, TemporaryDirectory&) {
             EXPECT_EQ(::symlink("/dev/zero", d.file("a.cfg").c_str()), 0);
             return d.file("a.cfg");
         },
         kIniNotRegularFile, kIniCannotOpenFile},
        {"link beside it",
         [](TemporaryDirectory& d, TemporaryDirectory&) {
             WriteFileBytes(d.file("real.cfg"), kText);
             EXPECT_EQ(::symlink("real.cfg", d.file("a.cfg").c_str()), 0);
             return d.file("a.cfg");
         },
         kIniOk, kIniOk},
        {"link to another folder",
         [](TemporaryDirectory& d, TemporaryDirectory& other) {
             WriteFileBytes(other.file("real.cfg"), kText);
             EXPECT_EQ(::symlink(other.file("real.cfg").c_str(), d.file("a.cfg").c_str()), 0);
             return d.file("a.cfg");
         },
         kIniLinkOutOfFolder, kIniOk},
        {"over the bound",
         [](TemporaryDirectory& d, TemporaryDirectory&) {
             // The file is kText's 14 bytes plus kIniDefaultFileLimit semicolons, so it exceeds
             // the limit by 14 bytes whatever the limit is.
             WriteFileBytes(d.file("a.cfg"), kText + std::string(kIniDefaultFileLimit, ';'));
             return d.file("a.cfg");
         },
         kIniFileTooLarge, kIniFileTooLarge},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory dir;
        TemporaryDirectory other;
        const std::string path = c.make(dir, other);
        // Each case is read both ways, each time into a fresh store, so a value loaded by one read
        // cannot satisfy the other read's check.
        for (const bool programFile : {true, false}) {
            Store store(Ini_New(0));
            const int status = WithoutWaiting(path, [&] {
                return programFile ? Ini_ReadProgramFile(store.get(), path)
                                   : Ini_ReadFromFile(store.get(), path);
            });
            EXPECT_EQ(status, programFile ? c.programFileStatus : c.configurationStatus)
                << (programFile ? "program file" : "configuration file");
            int value = 0;
            // The key comes back (result 1) only when the read succeeded; a refused read leaves
            // the store empty.
            EXPECT_EQ(Ini_GetInt(store.get(), "S", "Key", value), status == kIniOk ? 1 : 0);
            // IniReadProblem gives an empty text only for kIniOk and a message for every refusal.
            EXPECT_EQ(IniReadProblem(path, status).empty(), status == kIniOk);
        }
    }
}

TEST(SettingsFileRead, tellsWhetherOthersHaveRightsToTheFile)
{
    TemporaryDirectory dir;
    const std::string path = dir.file("secret.cfg");
    WriteFileBytes(path, kText);
    // 0600 grants nothing beyond the owner, so the expected flag is false; 0640 gives the group
    // read access and 0604 gives others read access, so both expect true.
    for (const auto& [mode, open] : {std::pair{0600, false}, {0640, true}, {0604, true}}) {
        ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(mode)), 0);
        Store store(Ini_New(0));
        // The flag starts at the opposite of the expected answer, so the check fails unless the
        // read sets it.
        bool openToOthers = !open;
        EXPECT_EQ(Ini_ReadProgramFile(store.get(), path, kIniDefaultFileLimit, &openToOthers),
                  kIniOk);
        EXPECT_EQ(openToOthers, open) << std::oct << mode;
        EXPECT_EQ(ModeOf(path) & 07777, mode) << "reading never changes the mode";
    }
}

TEST(SettingsFileWrite, replacesOnlyRegularFilesAndNeverWritesThroughALinkToADevice)
{
    TemporaryDirectory dir;
    Store store(Ini_New(0));
    Ini_PutInt(store.get(), "S", "Key", 7);

    const std::string device = dir.file("device.cfg");
    ASSERT_EQ(::symlink("/dev/null", device.c_str()), 0);
    EXPECT_EQ(Ini_WriteToFile(store.get(), device), kIniAccessDenied);
    // lstat still sees a link, so the save neither replaced it nor wrote through it.
    EXPECT_TRUE(S_ISLNK(ModeOf(device))) << "the link stays";

    const std::string fifo = dir.file("fifo.cfg");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(WithoutWaiting(fifo, [&] { return Ini_WriteToFile(store.get(), fifo); }),
              kIniAccessDenied);
    EXPECT_TRUE(S_ISFIFO(ModeOf(fifo)));
    // The listing includes hidden and system entries, so a leftover temporary file of any name or
    // type would show up.
    EXPECT_EQ(QDir(QString::fromStdString(dir.path()))
                  .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"device.cfg", "fifo.cfg"}))
        << "no temporary file is left";
}

TEST(SettingsFileWrite, aNewFileIsWritableByItsOwnerOnlyAndAReplacedOneKeepsItsMode)
{
    TemporaryDirectory dir;
    Store store(Ini_New(0));
    Ini_PutInt(store.get(), "S", "Key", 7);
    // With umask 0, the new file's mode is exactly what the writer asks for. The old mask is
    // restored before the assertion so that a failure cannot leave the mask cleared.
    const mode_t previous = ::umask(0);
    const int status = Ini_WriteToFile(store.get(), dir.file("new.cfg"));
    ::umask(previous);
    ASSERT_EQ(status, kIniOk);
    // A new file gets the writer's own mode of 0644.
    EXPECT_EQ(ModeOf(dir.file("new.cfg")) & 07777, 0644);

    WriteFileBytes(dir.file("old.cfg"), "old");
    ASSERT_EQ(::chmod(dir.file("old.cfg").c_str(), 0640), 0);
    ASSERT_EQ(Ini_WriteToFile(store.get(), dir.file("old.cfg")), kIniOk);
    // Replacing an existing 0640 file keeps 0640 rather than taking the 0644 a new file gets.
    EXPECT_EQ(ModeOf(dir.file("old.cfg")) & 07777, 0640);
}

} // namespace
