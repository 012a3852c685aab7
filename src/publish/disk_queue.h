// The messages that wait for the broker, in memory and on disk, in order.
//
// Every message is appended to queue-<generation>.log in the queue's folder
// as one line (topic, a tab, the payload) before it is sent, and stays until
// the broker has acknowledged it; state.json keeps how much of the file's
// beginning is acknowledged (written about once a second, so a restart may
// send the last second again: at least once), the generation and the last
// sequence number per topic. When more than the limit wait, the oldest are
// dropped and counted. A folder is used by one program at a time (a lock
// file). A torn last line (the program killed while writing it) is dropped.
#pragma once

#include <QFile>
#include <QLockFile>

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

class DiskQueue {
public:
    struct Entry {
        std::uint64_t id = 0;
        std::string topic;
        std::string payload;
        std::int64_t fileBytes = 0; // its line's length in the file; 0 when only in memory
        bool acknowledged = false;
    };

    DiskQueue() = default;
    ~DiskQueue();
    DiskQueue(const DiskQueue&) = delete;
    DiskQueue& operator=(const DiskQueue&) = delete;

    // Opens (creating) the folder and loads what waits there. False with the
    // reason when the folder cannot be used.
    bool open(const std::string& directory, std::size_t limit, std::string& error);
    // Saves the state and closes the files.
    void close();
    bool isOpen() const { return file_ != nullptr; }

    // Appends a message; drops the oldest beyond the limit. Returns its id.
    std::uint64_t push(const std::string& topic, const std::string& payload);
    // The next sequence number of the topic (1, 2, ... across restarts).
    std::uint64_t nextSequence(const std::string& topic);
    // Numbers of readings that never reached the queue go by unused.
    void skipSequence(const std::string& topic, std::uint64_t count);

    // Ids run from firstId() (the oldest waiting) to endId() (the next to come).
    std::uint64_t firstId() const { return firstId_; }
    std::uint64_t endId() const { return firstId_ + entries_.size(); }
    const Entry* find(std::uint64_t id) const;
    std::size_t size() const { return entries_.size(); }
    // The broker has the message: it leaves the queue once all before it have.
    void acknowledge(std::uint64_t id);

    // Messages dropped by the limit since the last call.
    std::uint64_t takeDropped();
    // The last write failure of the file ("" when the file takes every line).
    const std::string& writeError() const { return writeError_; }
    // Saves the state when it changed and a second has passed (or now, with force),
    // and rewrites the file without its acknowledged beginning when that has grown.
    void saveState(bool force);

private:
    std::string filePath(std::uint64_t generation) const;
    bool load(std::string& error);
    bool writeState();
    void compact();
    void dropOldest();

    std::string directory_;
    std::size_t limit_ = 0;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QFile> file_;
    std::deque<Entry> entries_;
    std::uint64_t firstId_ = 1;
    std::uint64_t generation_ = 0;
    std::int64_t headBytes_ = 0; // the acknowledged or dropped beginning of the file
    std::int64_t fileBytes_ = 0;
    std::map<std::string, std::uint64_t> sequences_;
    std::uint64_t dropped_ = 0;
    std::string writeError_;
    bool stateDirty_ = false;
    std::chrono::steady_clock::time_point lastSave_{};
};
