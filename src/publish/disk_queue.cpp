/*
 * Keeps outgoing messages on disk until they are acknowledged, so they survive a restart. Each
 * message is one line (topic, tab, payload, newline) appended to queue-<generation>.log.
 * state.json records the generation, the head offset (bytes already acknowledged, dropped or
 * skipped), the tail offset and per-topic sequence counters. open locks the folder and load
 * rebuilds the in-memory entries from the head. push appends, while acknowledge and dropOldest
 * advance the head. saveState writes the state, when dirty, at most once a second unless forced,
 * and compacts the log into a new generation when dead bytes dominate. Entry ids grow by one per
 * push, and firstId_ is the front entry's id.
 */
#include "publish/disk_queue.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace {

constexpr const char* kStateFile = "state.json";
constexpr std::int64_t kCompactBytes = 4 * 1024 * 1024;
constexpr auto kSaveEvery = std::chrono::seconds(1);

// The last "seq":N in a reading payload (written by this program; a batch
// holds several, the highest last).
bool SequenceOf(const std::string& payload, std::uint64_t& seq)
{
    // rfind takes the last occurrence, which in a batch is the highest; 6 is the length of "seq":.
    // from_chars fails when no digits follow.
    const std::size_t at = payload.rfind("\"seq\":");
    if (at == std::string::npos)
        return false;
    const char* begin = payload.data() + at + 6;
    return std::from_chars(begin, payload.data() + payload.size(), seq).ec == std::errc();
}

// Writes the bytes at the offset; 0, or the errno of the write that failed
// (ENOSPC, EDQUOT, EFBIG, EIO: the text says which).
int WriteWhole(int fd, const std::string& bytes, std::int64_t offset)
{
    // pwrite writes at the given offset, whatever the file position. A write of zero bytes is
    // reported as ENOSPC, so the loop cannot spin.
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

} // namespace

DiskQueue::~DiskQueue()
{
    close();
}

std::string DiskQueue::filePath(std::uint64_t generation) const
{
    return directory_ + "/queue-" + std::to_string(generation) + ".log";
}

bool DiskQueue::open(const std::string& directory, std::size_t limit, std::string& error)
{
    // Closing first saves the state of any queue already open here and releases its lock.
    close();
    directory_ = directory;
    limit_ = limit;
    // A folder made here is the owner's alone; one that exists keeps its mode.
    const QString folder = QString::fromStdString(directory);
    const QFileInfo parent(QFileInfo(folder).absolutePath());
    if (!QFileInfo(folder).isDir()) {
        // Only the final folder gets mode 0700; missing parents come from mkpath.
        if (!QDir().mkpath(parent.absoluteFilePath()) || ::mkdir(directory.c_str(), 0700) != 0) {
            error = "Can not create the publishing queue folder " + directory + ": " +
                    std::strerror(errno);
            return false;
        }
    }
    if (::access(directory.c_str(), W_OK | X_OK) != 0) {
        error = "Can not write in the publishing queue folder " + directory + ": " +
                std::strerror(errno);
        return false;
    }
    lock_ = std::make_unique<QLockFile>(QString::fromStdString(directory + "/lock"));
    lock_->setStaleLockTime(0);
    // tryLock(0) does not wait. When the lock is held and its info can be read, the message names
    // the holding process.
    if (!lock_->tryLock(0)) {
        qint64 pid = 0;
        QString host, app;
        if (lock_->error() == QLockFile::LockFailedError && lock_->getLockInfo(&pid, &host, &app))
            error = "The publishing queue " + directory +
                    " is in use by another program (process " + std::to_string(pid) + ")";
        else
            error = "Can not lock the publishing queue " + directory + " (its lock file " +
                    directory + "/lock can not be made)";
        lock_.reset();
        return false;
    }
    if (!load(error)) {
        lock_.reset();
        return false;
    }
    return true;
}

bool DiskQueue::load(std::string& error)
{
    entries_.clear();
    sequences_.clear();
    headBytes_ = 0;
    generation_ = 0;
    std::int64_t tail = 0;
    QFile state(QString::fromStdString(directory_ + "/" + kStateFile));
    if (state.open(QIODevice::ReadOnly)) {
        const QJsonObject o = QJsonDocument::fromJson(state.readAll()).object();
        // Without a readable state file everything starts at zero: generation 0, the whole file
        // replayed, and every counter rebuilt from the payloads.
        generation_ = static_cast<std::uint64_t>(o.value("generation").toInteger());
        headBytes_ = o.value("head").toInteger();
        tail = o.value("tail").toInteger();
        const QJsonObject seq = o.value("seq").toObject();
        for (auto it = seq.begin(); it != seq.end(); ++it)
            sequences_[it.key().toStdString()] = static_cast<std::uint64_t>(it.value().toInteger());
    }
    // Files of another generation are left from a rewrite that did not finish.
    QDir folder(QString::fromStdString(directory_));
    const QString current = QString::fromStdString("queue-" + std::to_string(generation_) + ".log");
    for (const QString& name : folder.entryList({"queue-*.log"}, QDir::Files))
        if (name != current)
            folder.remove(name);

    file_ = std::make_unique<QFile>(QString::fromStdString(filePath(generation_)));
    if (!file_->open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        error = "Can not open the publishing queue " + filePath(generation_) + ": " +
                file_->errorString().toStdString();
        file_.reset();
        return false;
    }
    const QByteArray bytes = file_->readAll();
    if (headBytes_ < 0 || headBytes_ > bytes.size())
        headBytes_ = 0; // a state that does not fit the file: send it all again
    std::int64_t at = headBytes_;
    while (at < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', at);
        if (end < 0)
            break; // torn by a kill in the middle of the write
        const qsizetype tab = bytes.indexOf('\t', at);
        // A line needs a non-empty topic before the tab; any other line counts as damaged.
        if (tab > at && tab < end) {
            Entry entry;
            entry.id = firstId_ + entries_.size();
            entry.topic.assign(bytes.constData() + at, static_cast<std::size_t>(tab - at));
            entry.payload.assign(bytes.constData() + tab + 1,
                                 static_cast<std::size_t>(end - tab - 1));
            entry.fileBytes = end + 1 - at;
            std::uint64_t seq = 0;
            // Lines ending before the saved tail are already covered by the saved counters. Later
            // lines were written after the last save, so their seq raises the counter, and max
            // keeps it from going back.
            if (end >= tail && SequenceOf(entry.payload, seq)) {
                std::uint64_t& last = sequences_[entry.topic];
                last = std::max(last, seq);
            }
            entries_.push_back(std::move(entry));
        } else if (!entries_.empty()) {
            entries_.back().fileBytes += end + 1 - at; // a damaged line goes with its neighbour
        } else {
            // A damaged line before any good entry is skipped by moving the head past it.
            headBytes_ = end + 1;
        }
        at = end + 1;
    }
    fileBytes_ = at;
    // A torn last line is cut off, so the next push starts on a line boundary.
    if (at < bytes.size())
        file_->resize(at);
    file_->seek(fileBytes_);
    dropOldest();
    // Marked dirty so the next saveState records the rebuilt state even without new pushes.
    stateDirty_ = true;
    return true;
}

void DiskQueue::close()
{
    if (file_) {
        // The forced save ignores the one-second throttle and may compact.
        saveState(true);
        file_.reset();
    }
    lock_.reset();
    entries_.clear();
}

std::uint64_t DiskQueue::nextSequence(const std::string& topic)
{
    stateDirty_ = true;
    // The counter starts at 0, so a topic's first sequence is 1.
    return ++sequences_[topic];
}

void DiskQueue::skipSequence(const std::string& topic, std::uint64_t count)
{
    stateDirty_ = true;
    // Afterwards nextSequence returns the old value plus count plus 1.
    sequences_[topic] += count;
}

std::uint64_t DiskQueue::push(const std::string& topic, const std::string& payload)
{
    Entry entry;
    entry.id = endId();
    entry.topic = topic;
    entry.payload = payload;
    if (file_) {
        const std::string line = topic + "\t" + payload + "\n";
        const int reason = WriteWhole(file_->handle(), line, fileBytes_);
        if (reason == 0) {
            entry.fileBytes = static_cast<std::int64_t>(line.size());
            fileBytes_ += entry.fileBytes;
            writeError_.clear();
        } else {
            // Whole lines or nothing: a short write is taken back; the message
            // waits in memory only.
            file_->resize(fileBytes_);
            file_->seek(fileBytes_);
            // writeError_ keeps the last failure until a later write succeeds.
            writeError_ = "Can not write the publishing queue " + filePath(generation_) + ": " +
                          std::strerror(reason);
        }
    }
    const std::uint64_t id = entry.id;
    entries_.push_back(std::move(entry));
    dropOldest();
    return id;
}

void DiskQueue::dropOldest()
{
    // Entries are dropped from the front whether acknowledged or not. dropped_ counts them until
    // takeDropped reads and resets it. With a limit of 0, every push is dropped at once.
    while (entries_.size() > limit_) {
        headBytes_ += entries_.front().fileBytes;
        entries_.pop_front();
        ++firstId_;
        ++dropped_;
        stateDirty_ = true;
    }
}

const DiskQueue::Entry* DiskQueue::find(std::uint64_t id) const
{
    if (id < firstId_ || id >= endId())
        return nullptr;
    return &entries_[static_cast<std::size_t>(id - firstId_)];
}

void DiskQueue::acknowledge(std::uint64_t id)
{
    if (id < firstId_ || id >= endId())
        return; // dropped meanwhile
    entries_[static_cast<std::size_t>(id - firstId_)].acknowledged = true;
    // Acknowledgements may come out of order; only the acknowledged run at the front is removed.
    // Example: with 5, 6 and 7 waiting, acknowledging 6 removes nothing. Acknowledging 5 then
    // removes 5 and 6 and moves the head past both lines.
    while (!entries_.empty() && entries_.front().acknowledged) {
        headBytes_ += entries_.front().fileBytes;
        entries_.pop_front();
        ++firstId_;
        stateDirty_ = true;
    }
}

std::uint64_t DiskQueue::takeDropped()
{
    const std::uint64_t n = dropped_;
    dropped_ = 0;
    return n;
}

bool DiskQueue::writeState()
{
    QJsonObject seq;
    for (const auto& [topic, n] : sequences_)
        seq.insert(QString::fromStdString(topic), static_cast<qint64>(n));
    QJsonObject o;
    o.insert("generation", static_cast<qint64>(generation_));
    o.insert("head", static_cast<qint64>(headBytes_));
    o.insert("tail", static_cast<qint64>(fileBytes_));
    o.insert("seq", seq);
    const QByteArray bytes = QJsonDocument(o).toJson(QJsonDocument::Compact);
    // QSaveFile replaces state.json only on commit, so a crash leaves either the old or the new
    // state whole.
    QSaveFile file(QString::fromStdString(directory_ + "/" + kStateFile));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        file.cancelWriting();
        return false;
    }
    return true;
}

// The waiting messages into the next generation's file; the state names it
// once it is whole, and only then is the old file removed.
void DiskQueue::compact()
{
    // If a crash comes after the state names the new generation but before the old file is
    // removed, load cleans it up by deleting files of other generations.
    const std::uint64_t next = generation_ + 1;
    auto fresh = std::make_unique<QFile>(QString::fromStdString(filePath(next)));
    if (!fresh->open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered))
        return;
    std::string bytes;
    std::int64_t total = 0;
    for (Entry& entry : entries_) {
        const std::string line = entry.topic + "\t" + entry.payload + "\n";
        bytes += line;
        entry.fileBytes = static_cast<std::int64_t>(line.size());
        total += entry.fileBytes;
    }
    if (fresh->write(bytes.data(), static_cast<qint64>(bytes.size())) != total) {
        fresh->remove();
        return; // the old generation stays in force
    }
    const std::uint64_t oldGeneration = generation_;
    const std::int64_t oldHead = headBytes_;
    const std::int64_t oldSize = fileBytes_;
    generation_ = next;
    headBytes_ = 0;
    fileBytes_ = total;
    // If the state cannot name the new file, the old generation and offsets come back and the new
    // file is removed.
    if (!writeState()) {
        generation_ = oldGeneration;
        headBytes_ = oldHead;
        fileBytes_ = oldSize;
        fresh->remove();
        return;
    }
    file_->remove();
    file_ = std::move(fresh);
    file_->seek(fileBytes_);
}

void DiskQueue::saveState(bool force)
{
    if (!file_)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && (!stateDirty_ || now - lastSave_ < kSaveEvery))
        return;
    lastSave_ = now;
    // Compaction runs when at least 4 MiB lie before the head and they are at least half the file.
    // A 5 MiB head in an 8 MiB file compacts; in a 12 MiB file it does not.
    if (headBytes_ >= kCompactBytes && headBytes_ * 2 >= fileBytes_) {
        compact();
        // A successful compaction has already written the state. A failed one leaves headBytes_
        // unchanged and falls through to a plain write.
        if (headBytes_ == 0) {
            stateDirty_ = false;
            return;
        }
    }
    if (writeState())
        stateDirty_ = false;
}
