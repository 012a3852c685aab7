// One simulated sensor: takes requests from its link, answers them, streams
// data frames, and sends every frame through its fault plan and a bounded,
// timed output queue.
#pragma once

#include "core/frame/frame.h"
#include "fault_plan.h"
#include "sensor_link.h"
#include "signal_source.h"
#include "sim_options.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <deque>
#include <memory>

struct SensorCounts {
    long long requests = 0; // requests with a good header taken
    long long frames = 0;   // frames written whole
    long long faulted = 0;  // frames a fault changed, dropped or held back
    long long dropped = 0;  // frames dropped because the output queue was full
    long long skipped = 0;  // bytes skipped while looking for a good header
};

class SimSensor : public QObject {
    Q_OBJECT
public:
    SimSensor(int number, const SensorOptions& options, SensorLink* link,
              QObject* parent = nullptr);

    int number() const { return number_; }
    SensorLink& link() { return *link_; }
    const SensorCounts& counts() const { return counts_; }
    QByteArray countsLine() const;

    void setFault(const FaultSpec& spec);
    void clearFault(FaultKind kind);
    void clearFaults();
    std::vector<FaultSpec> faults() const { return plan_.active(); }

signals:
    void event(const QByteArray& line);

private:
    struct Pending {
        QByteArray bytes;
        qint64 dueNs = 0;
        int frames = 0;
        qsizetype written = 0;
    };

    void onBytes(const QByteArray& bytes);
    void handleRequest(const ReplyHeader& header);
    void sendFrame(std::uint8_t command, const QByteArray& payload, bool data);
    void enqueue(std::vector<OutChunk> chunks);
    void pump();
    void onStreamTick();
    void startStream();
    void stopStream();
    void resetOutput();
    void onLinkOpened();
    void onLinkClosed();
    QByteArray dataPayload();
    qint64 nowNs() const { return clock_.nsecsElapsed(); }

    int number_;
    SensorOptions options_;
    QByteArray checkText_;
    SensorLink* link_;
    FaultPlan plan_;
    SignalSource signal_;
    SensorCounts counts_;
    QElapsedTimer clock_;

    QByteArray input_;
    long long linkEpoch_ = 0; // changes when a peer comes or goes
    std::deque<Pending> output_;
    qsizetype outputBytes_ = 0;
    qint64 lastDueNs_ = 0;
    qint64 lineFreeNs_ = 0; // serial pacing: when the line is free again
    long long framesOnLink_ = 0;
    QTimer pumpTimer_;

    bool streaming_ = false;
    bool paused_ = false;
    qint64 streamBaseNs_ = 0;
    long long streamSent_ = 0;
    QTimer streamTimer_;
};
