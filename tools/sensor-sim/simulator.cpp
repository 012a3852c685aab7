/*
 * Builds one SimSensor per configured sensor, each on a TCP or pseudo-terminal link. Once all are
 * set up, it prints their descriptions and "ready". Control lines are split into words and
 * dispatched to the fault, faults, counts and quit handlers, and each handler prints one line
 * starting with "ok" or "error". Sensors are picked by 1-based number or by "all", and finish()
 * prints the counts once before leaving the event loop.
 */
#include "simulator.h"

#include "pty_link.h"
#include "sim_output.h"
#include "tcp_link.h"

#include <QCoreApplication>

int Simulator::start(const SimOptions& options)
{
    int number = 0;
    for (const SensorOptions& sensorOptions : options.sensors) {
        // Sensors are numbered from 1 in the order the options list them.
        ++number;
        QString error;
        SensorLink* link = nullptr;
        if (sensorOptions.link == LinkKind::Tcp) {
            auto* tcp = new TcpLink;
            link = tcp;
            if (!tcp->listen(sensorOptions.port, error)) {
                // The link is deleted here because no sensor owns it yet. Sensors built before the
                // failure stay as children of the simulator.
                delete tcp;
                link = nullptr;
            }
        } else {
            auto* pty = new PtyLink;
            link = pty;
            if (!pty->open(sensorOptions.linkPath, error)) {
                delete pty;
                link = nullptr;
            }
        }
        if (!link) {
            PrintError(QStringLiteral("sensor %1: %2").arg(number).arg(error));
            return 1;
        }
        // The simulator becomes the parent and owner, and sensor events are printed as they come.
        auto* sensor = new SimSensor(number, sensorOptions, link, this);
        connect(sensor, &SimSensor::event, this, [](const QByteArray& line) { PrintLine(line); });
        sensors_.push_back(sensor);
    }
    // Start lines wait until every sensor is up, so "ready" means every link is open.
    for (SimSensor* sensor : sensors_)
        PrintLine("sensor " + QByteArray::number(sensor->number()) + ' ' +
                  sensor->link().describe());
    PrintLine("ready");
    return 0;
}

void Simulator::printCounts()
{
    for (const SimSensor* sensor : sensors_)
        PrintLine(sensor->countsLine());
}

void Simulator::finish()
{
    // Both quit and a stop signal can reach finish; the flag keeps the counts from printing twice.
    if (finished_)
        return;
    finished_ = true;
    printCounts();
    QCoreApplication::exit(0);
}

std::vector<SimSensor*> Simulator::pick(const QByteArray& which, QByteArray& error)
{
    if (which == "all")
        return sensors_;
    bool ok = false;
    const int number = which.toInt(&ok);
    // toInt rejects text that is not a number. With two sensors, "3" or "0" gives the error.
    if (!ok || number < 1 || number > static_cast<int>(sensors_.size())) {
        error = "error no sensor '" + which + "'";
        return {};
    }
    return {sensors_[static_cast<std::size_t>(number - 1)]};
}

QByteArray Simulator::runFault(const QList<QByteArray>& words)
{
    // fault N|all SPEC [on] | fault N|all NAME off | fault N|all off
    if (words.size() < 3 || words.size() > 4)
        return "error usage: fault N|all SPEC [on|off]";
    QByteArray error;
    const auto targets = pick(words[1], error);
    if (targets.empty())
        return error;
    const QByteArray& last = words.back();
    // Three words ending in "off" clear every fault, and four words ending in "off" clear the
    // named kind. Otherwise words[2] is a spec, and an optional fourth word must be "on".
    if (words.size() == 3 && last == "off") {
        for (SimSensor* sensor : targets)
            sensor->clearFaults();
        return "ok fault " + words[1] + " off";
    }
    if (words.size() == 4 && last == "off") {
        const auto kind = FaultKindFromName(QString::fromUtf8(words[2]));
        if (!kind)
            return "error unknown fault '" + words[2] + "'";
        for (SimSensor* sensor : targets)
            sensor->clearFault(*kind);
        return "ok fault " + words[1] + ' ' + words[2] + " off";
    }
    if (words.size() == 4 && last != "on")
        return "error usage: fault N|all SPEC [on|off]";
    FaultSpec spec;
    if (const QString parseError = ParseFaultSpec(QString::fromUtf8(words[2]), spec);
        !parseError.isEmpty())
        return "error " + parseError.toUtf8();
    for (SimSensor* sensor : targets)
        sensor->setFault(spec);
    // The reply echoes the parsed spec as it prints itself, not the text as typed.
    return "ok fault " + words[1] + ' ' + spec.toString().toUtf8() + " on";
}

QByteArray Simulator::runFaults(const QList<QByteArray>& words)
{
    if (words.size() != 2)
        return "error usage: faults N";
    QByteArray error;
    const auto targets = pick(words[1], error);
    // Exactly one sensor is accepted, so "all" works only when there is a single sensor.
    if (targets.size() != 1)
        return targets.empty() ? error : "error usage: faults N";
    QByteArray reply = "ok faults " + words[1];
    for (const FaultSpec& spec : targets.front()->faults())
        reply += ' ' + spec.toString().toUtf8();
    return reply;
}

void Simulator::handleControlLine(const QByteArray& line)
{
    // simplified() collapses whitespace, so a blank line yields one empty word and is ignored.
    // split always returns at least one element, so words.front() is always valid.
    const QList<QByteArray> words = line.simplified().split(' ');
    const QByteArray& command = words.front();
    if (command.isEmpty())
        return;
    if (command == "fault") {
        PrintLine(runFault(words));
    } else if (command == "faults") {
        PrintLine(runFaults(words));
    } else if (command == "counts" && words.size() == 1) {
        printCounts();
        PrintLine("ok counts");
    } else if (command == "quit" && words.size() == 1) {
        PrintLine("ok quit");
        finish();
    } else {
        PrintLine("error unknown command '" + line.simplified() +
                  "' (fault, faults, counts, quit)");
    }
}
