#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

// The figures the benchmarks print: the median of repeated timings, or one line with the median,
// fastest and slowest of a measurement.
namespace timings {

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Figures {
    QString name;
    std::vector<double> ms;
};

inline void report(const Figures &figures)
{
    std::vector<double> sorted = figures.ms;
    std::sort(sorted.begin(), sorted.end());
    std::printf("%-52s median %8.3f ms   fastest %8.3f   slowest %8.3f   (n=%zu)\n", qPrintable(figures.name),
                sorted[sorted.size() / 2], sorted.front(), sorted.back(), sorted.size());
    std::fflush(stdout);
}

// Milliseconds an action takes, with the events it posts handled before and after, as a person
// would wait for them.
inline double timed(const std::function<void()> &action)
{
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    action();
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace timings
