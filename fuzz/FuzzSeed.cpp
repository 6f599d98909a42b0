// fuzz_seed TABLE [MEMO]: writes one fuzz input holding the table (and memo file) to stdout.
#include "FuzzInput.h"

#include <QFile>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    QFile table(QString::fromLocal8Bit(argv[1]));
    if (!table.open(QIODevice::ReadOnly))
        return 1;
    QByteArray memoBytes;
    if (argc > 2) {
        QFile memo(QString::fromLocal8Bit(argv[2]));
        if (!memo.open(QIODevice::ReadOnly))
            return 1;
        memoBytes = memo.readAll();
    }
    const QByteArray seed = joinFuzzInput(table.readAll(), argc > 2 ? &memoBytes : nullptr);
    return fwrite(seed.constData(), 1, seed.size(), stdout) == size_t(seed.size()) ? 0 : 1;
}
