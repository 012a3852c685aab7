// What a headless recording test compares: the readings and link events a
// sink was handed, and the values of the rows its output files hold.
#pragma once

#include "core/readings/reading_sinks.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CollectingSink final : public ReadingSink {
public:
    void takeReading(const Reading& reading) override { readings[reading.slot].push_back(reading); }
    void takeLinkEvent(const LinkEvent& event) override { events.push_back(event); }
    void cycleStarts() override { ++cycles; }
    void catchUp(bool final) override { finals += final ? 1 : 0; }

    std::map<int, std::vector<Reading>> readings;
    std::vector<LinkEvent> events;
    int cycles = 0;
    int finals = 0;
};

// The sixteen values of every row of an output file, in file order.
inline std::vector<std::array<std::int16_t, 16>> FileRows(const std::string& path)
{
    std::vector<std::array<std::int16_t, 16>> rows;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    bool inRows = false;
    for (QByteArray line : file.readAll().split('\n')) {
        line = line.trimmed();
        if (!inRows) {
            inRows = line.startsWith("DATE\tTIME");
            continue;
        }
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split('\t');
        std::array<std::int16_t, 16> values{};
        for (qsizetype i = 2; i < fields.size() && i < 18; ++i)
            values[static_cast<std::size_t>(i - 2)] = static_cast<std::int16_t>(fields[i].toInt());
        rows.push_back(values);
    }
    return rows;
}
