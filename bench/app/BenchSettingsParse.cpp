// Reading the settings file as it grows: files of N values in one key and of N keys of one value,
// for N from 10,000 to 160,000. Prints the median of a few parses of each, in milliseconds; time
// proportional to N doubles from one line to the next.
//   bench_settings_parse [RUNS]   (default 3)
#include "platform/registry/RegFileFormat.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

QByteArray settingsFile(int keys, int valuesPerKey)
{
    QByteArray content = "REGEDIT4\n";
    for (int key = 0; key < keys; ++key) {
        content += "\n[HKEY_CURRENT_USER\\K" + QByteArray::number(key) + "]\n";
        for (int value = 0; value < valuesPerKey; ++value)
            content += "\"v" + QByteArray::number(value) + "\"=dword:" + QByteArray::number(value, 16) + "\n";
    }
    return content;
}

double medianParseMs(const QByteArray &content, int runs)
{
    std::vector<double> ms;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const regfile::ParseResult result = regfile::parse(content);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!result.document) {
            std::fprintf(stderr, "parse failed: %s\n", qPrintable(result.error.reason));
            std::exit(1);
        }
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    for (int n = 10000; n <= 160000; n *= 2) {
        std::printf("%7d values in one key %10.1f ms   %7d keys of one value %10.1f ms\n", n,
                    medianParseMs(settingsFile(1, n), runs), n, medianParseMs(settingsFile(n, 1), runs));
        std::fflush(stdout);
    }
    return 0;
}
