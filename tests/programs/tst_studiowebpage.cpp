// A web-page source in the real studio program: the page is drawn by the web
// engine and shows on Program, read back from a recording.
#include "studio/app/database.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QTest>

class TestStudioWebPage : public QObject
{
    Q_OBJECT
private slots:
    void pageOnProgram();
};

void TestStudioWebPage::pageOnProgram()
{
    testsupport::TempDataDir home;
    const QString page = home.filePath(QStringLiteral("scores.html"));
    {
        QFile f(page);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<html><body style='margin:0;background:#00ff00'></body></html>");
    }
    {
        Database db;
        QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
        Source s;
        s.kind = int(SourceKind::WebPage);
        s.name = QStringLiteral("Scores");
        s.path = page;
        db.addSource(db.addScene(QStringLiteral("Scores")), s);
        db.setSetting(QStringLiteral("output/height"), 360);
    }
    const QString folder = home.subdir(QStringLiteral("rec"));
    const auto r = testsupport::runProgram(QStringLiteral("Tremola"),
                                           {QStringLiteral("--test-record"), QStringLiteral("program"),
                                            QStringLiteral("--record-dir"), folder, QStringLiteral("--record-after"),
                                            QStringLiteral("0"), QStringLiteral("--quit-after"), QStringLiteral("6")},
                                           home, 90000);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QStringList files = QDir(folder).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    const QList<QColor> centre = testsupport::pixelTrack(QDir(folder).filePath(files.first()), QPoint(320, 180));
    QVERIFY(centre.size() > 60);
    // The page has loaded and fills the scene by the end.
    QVERIFY2(testsupport::colorsNear(centre.last(), QColor(0, 255, 0), 40), qPrintable(centre.last().name()));
}

QTEST_MAIN(TestStudioWebPage)
#include "tst_studiowebpage.moc"
