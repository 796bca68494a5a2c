#pragma once

#include "tests/support/streamcapture.h"

#include <QtTest>

#include <functional>

namespace testsupport {

using FolderMode = std::function<int(const QString &)>;

// The lines a self-test mode prints when run on the folder, and its exit code.
inline QStringList modeLines(const FolderMode &mode, const QString &folder, int *code)
{
    StreamCapture out(stdout);
    *code = mode(folder);
    return QString::fromUtf8(out.take()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A folder holding a file of the user's is refused with one "FAIL " line that
// names it and the summary; the file stays and the mode's own file is not written.
inline void checkForeignFileRefused(const FolderMode &mode, const QString &summary, const QString &ownFile)
{
    QTemporaryDir dir;
    QFile foreign(dir.filePath(QStringLiteral("holiday.jpg")));
    QVERIFY(foreign.open(QIODevice::WriteOnly));
    foreign.write("mine");
    foreign.close();
    int code = -1;
    const QStringList lines = modeLines(mode, dir.path(), &code);
    QCOMPARE(code, 1);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith(QLatin1String("FAIL ")) && lines[0].contains(QLatin1String("holiday.jpg")),
             qPrintable(lines[0]));
    QCOMPARE(lines[1], summary);
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("holiday.jpg"))));
    QVERIFY(!QFile::exists(dir.filePath(ownFile)));
}

// The lattice lines (three numbers each) of a ".cube" look file, and whether
// it declares a 33-point lattice; -1 when it cannot be read.
inline int cubeLatticeLines(const QString &path, bool *size33)
{
    QFile cube(path);
    if (!cube.open(QIODevice::ReadOnly))
        return -1;
    int lattice = 0;
    *size33 = false;
    const QRegularExpression triple(QStringLiteral("^[-0-9.e]+ [-0-9.e]+ [-0-9.e]+$"));
    for (const QByteArray &line : cube.readAll().split('\n')) {
        *size33 = *size33 || line == "LUT_3D_SIZE 33";
        lattice += triple.match(QString::fromLatin1(line)).hasMatch();
    }
    return lattice;
}

} // namespace testsupport
