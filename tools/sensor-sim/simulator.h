// The simulator: sets up the sensors, prints their start lines, runs the
// control commands and prints the counts at the end.
#pragma once

#include "sim_options.h"
#include "sim_sensor.h"

#include <QObject>

#include <vector>

class Simulator : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Sets up every sensor and prints the start lines and "ready". Returns 0,
    // or 1 after printing why a sensor could not be set up.
    int start(const SimOptions& options);

    void handleControlLine(const QByteArray& line);

    // Prints the counts lines and ends the event loop with exit code 0.
    void finish();

private:
    void printCounts();
    QByteArray runFault(const QList<QByteArray>& words);
    QByteArray runFaults(const QList<QByteArray>& words);
    std::vector<SimSensor*> pick(const QByteArray& which, QByteArray& error);

    std::vector<SimSensor*> sensors_;
    bool finished_ = false;
};
