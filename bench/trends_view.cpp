// The recording viewer on a large output file: writes a file of `rows` rows
// (default 10 million; 4 saved values, a sine, a ramp, a square and noise,
// 1000 rows a second) in a temporary folder, then times reading it (mapped,
// on all cores) and drawing its whole span once, and the frame time of
// zooming into it and back out step by step (each frame: the reduction to
// pixel columns and the painting of a 1000 x 500 plot), over `frames` frames.
//
//   QT_QPA_PLATFORM=offscreen trends_view [rows] [frames]
#include "trends/plot/plot_widget.h"
#include "trends/recording/recording_file.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

void WriteFile(const std::string& path, long rows)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("\tData Monitoring Results \r\n\r\nSensor:\tBench\r\n\r\n"
               "DATE\tTIME\tData1\tData2\tData5\tData16\t\r\n",
               f);
    std::string buffer;
    unsigned noise = 1;
    for (long i = 0; i < rows; ++i) {
        const long s = i / 1000;
        char line[96];
        noise = noise * 1103515245u + 12345u;
        const int n = std::snprintf(
            line, sizeof line, "12-%02ld-2026\t%02ld:%02ld:%02ld\t%d\t%ld\t%d\t%d\t\r\n",
            1 + s / 86400, s / 3600 % 24, s / 60 % 60, s % 60,
            static_cast<int>(std::lround(1000 * std::sin(static_cast<double>(i) / 15.9))),
            i % 65536 - 32768, (i / 500) % 2 == 0 ? 100 : -100,
            static_cast<int>(noise >> 20) - 2048);
        buffer.append(line, static_cast<std::size_t>(n));
        if (buffer.size() > (1 << 22)) {
            std::fwrite(buffer.data(), 1, buffer.size(), f);
            buffer.clear();
        }
    }
    std::fwrite(buffer.data(), 1, buffer.size(), f);
    std::fclose(f);
}

double Millis(const QElapsedTimer& t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// CPU time of the process (all its threads), in ms: on a shared machine the
// wall time depends on the others' load.
double CpuMillis()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const long rows = argc > 1 ? std::atol(argv[1]) : 10'000'000;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 60;
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("bench.dat")).toStdString();
    QElapsedTimer t;
    t.start();
    WriteFile(path, rows);
    std::printf("wrote %ld rows (%.0f MB) in %.0f ms\n", rows,
                static_cast<double>(QFileInfo(QString::fromStdString(path)).size()) / 1e6,
                Millis(t));

    // Open and show the whole span: read, then one reduction and painting.
    t.restart();
    const double cpu0 = CpuMillis();
    auto recording = trends::ReadRecording(path);
    const double read = Millis(t);
    const double readCpu = CpuMillis() - cpu0;
    trends::RecordingPlotSource source(std::move(recording), nullptr);
    trends::PlotWidget plot;
    plot.resize(1000 + 76, 500 + 42);
    std::vector<trends::PlotLine> lines;
    for (int c = 0; c < source.channels(); ++c)
        lines.push_back({&source, c, true});
    QImage image(plot.size(), QImage::Format_RGB32);
    QElapsedTimer d;
    d.start();
    plot.setLines(lines);
    plot.reset();
    {
        QPainter p(&image);
        plot.render(p, image.rect(), false);
    }
    const double drawn = Millis(d);
    std::printf("open %ld rows, %u threads: read %.0f ms (CPU %.0f ms), first draw %.1f ms, "
                "total %.0f ms (goal 2000 ms); %zu rows kept, %llu lines not read\n",
                rows, std::max(1u, std::thread::hardware_concurrency()), read, readCpu, drawn,
                Millis(t), source.recording().rows(),
                static_cast<unsigned long long>(source.recording().unreadLines));

    // Zoom in 20 % a frame about a point 40 % into the span, then back out.
    const double first = static_cast<double>(source.firstTime());
    const double last = static_cast<double>(source.lastTime() + 1);
    const double anchor = first + 0.4 * (last - first);
    double from = first;
    double to = last;
    std::vector<double> times;
    for (int f = 0; f < frames; ++f) {
        const double factor = f < frames / 2 ? 0.8 : 1.25;
        from = anchor - (anchor - from) * factor;
        to = anchor + (to - anchor) * factor;
        QElapsedTimer frame;
        frame.start();
        plot.setView(from, to);
        QPainter p(&image);
        plot.render(p, image.rect(), false);
        p.end();
        times.push_back(Millis(frame));
    }
    std::sort(times.begin(), times.end());
    std::printf("zoom, %d frames of 1000 x 500 px, 4 lines: median %.1f ms, worst %.1f ms "
                "(goal 50 ms)\n",
                frames, times[times.size() / 2], times.back());
    return 0;
}
