// The control window's test language: the verbs its links answer.
#include "studio/control/controlwindow.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestControlWindowTestCommand : public QObject
{
    Q_OBJECT
private slots:
    void ltcSelfTestWritesFourLines();
    void unknownVerbWritesNothing();
};

void TestControlWindowTestCommand::ltcSelfTestWritesFourLines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ltc.txt"));
    ControlWindow window(nullptr);
    window.testCommand(QStringLiteral("ltcselftest  ") + path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Drop frame skips 10:01:00;00 and ;01, so its last label is two further on.
    QCOMPARE(lines,
             (QStringList{
                 "25 fps: made 75, read 74, first 10:00:59:20, last 10:01:02:18, rate 25",
                 "24 fps: made 72, read 71, first 10:00:59:20, last 10:01:02:18, rate 24",
                 "29.97 fps: made 90, read 89, first 10:00:59;20, last 10:01:02;20, rate 30",
                 "30 fps: made 90, read 89, first 10:00:59:20, last 10:01:02:18, rate 30",
             }));
}

void TestControlWindowTestCommand::unknownVerbWritesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.txt"));
    ControlWindow window(nullptr);
    window.testCommand(QStringLiteral("LTCSELFTEST ") + path);
    window.testCommand(QString());
    QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(TestControlWindowTestCommand)
#include "tst_controlwindowtestcommand.moc"
