// The publisher's disk queue: order and sequence numbers across a restart and
// across a crash (state not saved, last line torn), the bound that drops the
// oldest and counts them, the rewrite that drops the acknowledged beginning,
// and one program per queue folder.
#include "publish/disk_queue.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

namespace {

std::vector<std::string> Payloads(const DiskQueue& queue)
{
    std::vector<std::string> out;
    for (std::uint64_t id = queue.firstId(); id < queue.endId(); ++id)
        out.push_back(queue.find(id)->payload);
    return out;
}

void Push(DiskQueue& queue, const std::string& topic, int count)
{
    for (int i = 0; i < count; ++i) {
        const std::uint64_t seq = queue.nextSequence(topic);
        queue.push(topic, "{\"seq\":" + std::to_string(seq) + "}");
    }
}

// The folder as a killed program leaves it: the files without the lock.
void CopyAsCrashed(const std::string& from, const std::string& to)
{
    const QDir source(QString::fromStdString(from));
    for (const QString& name : source.entryList({"state.json", "queue-*.log"}, QDir::Files))
        ASSERT_TRUE(QFile::copy(source.filePath(name), QString::fromStdString(to + "/") + name));
}

TEST(DiskQueue, waitingMessagesAndSequencesSurviveARestartInOrder)
{
    TemporaryDirectory dir;
    std::string error;
    {
        DiskQueue queue;
        ASSERT_TRUE(queue.open(dir.path(), 100, error)) << error;
        Push(queue, "a", 5);
        queue.acknowledge(queue.firstId() + 1); // out of order: nothing leaves yet
        EXPECT_EQ(queue.size(), 5u);
        queue.acknowledge(queue.firstId());
        EXPECT_EQ(queue.size(), 3u);
    }
    DiskQueue queue;
    ASSERT_TRUE(queue.open(dir.path(), 100, error)) << error;
    EXPECT_EQ(Payloads(queue),
              (std::vector<std::string>{"{\"seq\":3}", "{\"seq\":4}", "{\"seq\":5}"}));
    EXPECT_EQ(queue.find(queue.firstId())->topic, "a");
    EXPECT_EQ(queue.nextSequence("a"), 6u);
    EXPECT_EQ(queue.nextSequence("b"), 1u);
}

TEST(DiskQueue, aKilledProgramLosesNothingButItsTornLastLine)
{
    TemporaryDirectory dir;
    TemporaryDirectory crashed;
    std::string error;
    {
        DiskQueue queue;
        ASSERT_TRUE(queue.open(dir.path(), 100, error)) << error;
        Push(queue, "a", 3);
        queue.saveState(true);
        Push(queue, "a", 2); // after the last saved state
        queue.acknowledge(queue.firstId());
        queue.acknowledge(queue.firstId()); // acknowledged, but the state still says otherwise
        CopyAsCrashed(dir.path(), crashed.path());
    }
    const QString log = QDir(QString::fromStdString(crashed.path())).entryList({"queue-*.log"})[0];
    QFile file(QDir(QString::fromStdString(crashed.path())).filePath(log));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("a\t{\"seq\":6"); // killed in the middle of a line
    file.close();

    DiskQueue queue;
    ASSERT_TRUE(queue.open(crashed.path(), 100, error)) << error;
    EXPECT_EQ(queue.size(), 5u) << "acknowledged after the last save: sent again (at least once)";
    EXPECT_EQ(queue.find(queue.endId() - 1)->payload, "{\"seq\":5}");
    EXPECT_EQ(queue.nextSequence("a"), 6u) << "sequence numbers go on from the file";
    queue.push("a", "{\"seq\":6}");
    queue.close();
    ASSERT_TRUE(queue.open(crashed.path(), 100, error)) << error;
    EXPECT_EQ(queue.find(queue.endId() - 1)->payload, "{\"seq\":6}");
    EXPECT_EQ(queue.size(), 6u);
}

TEST(DiskQueue, aFullQueueDropsTheOldestAndCountsThem)
{
    TemporaryDirectory dir;
    std::string error;
    {
        DiskQueue queue;
        ASSERT_TRUE(queue.open(dir.path(), 3, error)) << error;
        Push(queue, "a", 5);
        EXPECT_EQ(queue.takeDropped(), 2u);
        EXPECT_EQ(queue.takeDropped(), 0u);
        EXPECT_EQ(Payloads(queue),
                  (std::vector<std::string>{"{\"seq\":3}", "{\"seq\":4}", "{\"seq\":5}"}));
    }
    DiskQueue queue;
    ASSERT_TRUE(queue.open(dir.path(), 2, error)) << error; // a smaller limit set meanwhile
    EXPECT_EQ(queue.takeDropped(), 1u);
    EXPECT_EQ(Payloads(queue), (std::vector<std::string>{"{\"seq\":4}", "{\"seq\":5}"}));
}

TEST(DiskQueue, theAcknowledgedBeginningIsRewrittenAwayAndTheRestKept)
{
    TemporaryDirectory dir;
    std::string error;
    const std::string big(300, 'x');
    {
        DiskQueue queue;
        ASSERT_TRUE(queue.open(dir.path(), 100000, error)) << error;
        for (int i = 0; i < 20000; ++i)
            queue.push("a", big + std::to_string(i));
        while (queue.size() > 10)
            queue.acknowledge(queue.firstId());
        queue.saveState(true);
        const QStringList logs =
            QDir(QString::fromStdString(dir.path())).entryList({"queue-*.log"});
        ASSERT_EQ(logs.size(), 1);
        EXPECT_LT(QFileInfo(QDir(QString::fromStdString(dir.path())).filePath(logs[0])).size(),
                  10 * 400);
    }
    DiskQueue queue;
    ASSERT_TRUE(queue.open(dir.path(), 100000, error)) << error;
    ASSERT_EQ(queue.size(), 10u);
    EXPECT_EQ(queue.find(queue.firstId())->payload, big + "19990");
    EXPECT_EQ(queue.find(queue.endId() - 1)->payload, big + "19999");
}

TEST(DiskQueue, aFolderServesOneProgramAtATime)
{
    TemporaryDirectory dir;
    std::string error;
    DiskQueue first;
    ASSERT_TRUE(first.open(dir.path(), 10, error)) << error;
    DiskQueue second;
    EXPECT_FALSE(second.open(dir.path(), 10, error));
    EXPECT_NE(error.find("in use by another program"), std::string::npos) << error;
}

// Texts that say what is wrong: a folder the program can not write in is not
// "in use by another program", and a file that can not grow says why.
TEST(DiskQueue, aFolderOrFileThatCanNotBeWrittenIsToldPrecisely)
{
    std::string error;
    DiskQueue unwritable;
    EXPECT_FALSE(unwritable.open("/proc/self", 10, error));
    EXPECT_NE(error.find("Can not write in the publishing queue folder /proc/self: "),
              std::string::npos)
        << error;

    TemporaryDirectory dir;
    DiskQueue queue;
    ASSERT_TRUE(queue.open(dir.path(), 10, error)) << error;
    // The file may not grow: as a full disk, but for this process alone.
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    queue.push("t", std::string(200, 'x'));
    const std::string failure = queue.writeError();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_NE(failure.find(": File too large"), std::string::npos) << failure;
    EXPECT_EQ(queue.size(), 1u) << "the message waits in memory";
    queue.push("t", "{}");
    EXPECT_EQ(queue.writeError(), "") << "written again once the file takes lines";
}

} // namespace
