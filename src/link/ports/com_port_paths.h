// The device that a COM port number stands for.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

struct IniStore;

// ComPorts.cfg files beyond this size are not read: every port then has its
// platform device.
inline constexpr std::size_t kComPortsFileMaxBytes = 64 * 1024;

// The COM port mapping of one set of links, as ComPorts.cfg gives it.
class ComPortTable {
public:
    ComPortTable();
    ~ComPortTable();
    ComPortTable(const ComPortTable&) = delete;
    ComPortTable& operator=(const ComPortTable&) = delete;

    // The device path of COM port n: the string value of key "COM<n>" in
    // section "COM PORTS" of ComPorts.cfg in the program directory when it
    // names one, else the platform's own device of COM port n
    // (DefaultComPortDevice).
    std::string devicePath(int port);
    // How many times this table has read ComPorts.cfg.
    int fileReads() const { return reads_; }

private:
    friend class ComPortTableUse;
    struct StoreDeleter {
        void operator()(IniStore* store) const;
    };
    using Store = std::unique_ptr<IniStore, StoreDeleter>;
    Store readFile();

    int openUses_ = 0;
    Store store_; // the file as read for the outermost open use; empty outside
    int reads_ = 0;
};

// One use of the COM port mapping: while one is open, every lookup takes the
// mapping read from ComPorts.cfg once, when the outermost use opened. A use is
// one run of the configuration panel rules, one showing of the connection
// details, one connection step of a run. A lookup outside any use reads the
// file for itself.
class ComPortTableUse {
public:
    explicit ComPortTableUse(ComPortTable& table);
    ~ComPortTableUse();
    ComPortTableUse(const ComPortTableUse&) = delete;
    ComPortTableUse& operator=(const ComPortTableUse&) = delete;

private:
    ComPortTable& table_;
};

// The platform's device of COM port n: /dev/ttyS<n-1> on Linux, COM<n> on
// Windows. Each platform has its own source file.
std::string DefaultComPortDevice(int port);
