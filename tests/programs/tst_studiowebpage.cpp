// A web-page source in the real studio program: the page is drawn by the web
// engine and shows on Program, read back from a recording. An engine that
// cannot start leaves the studio on air; starts that end while it starts
// make the next start hold web pages back.
#include "studio/app/database.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QColor>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QUrl>

#include <unistd.h>

namespace {

// A green page in a scene of its own; the studio's data folder is home/data.
bool addGreenPageScene(const testsupport::TempDataDir &home)
{
    const QString page = home.filePath(QStringLiteral("scores.html"));
    QFile f(page);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("<html><body style='margin:0;background:#00ff00'></body></html>");
    f.close();
    Database db;
    if (!db.open(home.subdir(QStringLiteral("data")), nullptr))
        return false;
    Source s;
    s.kind = int(SourceKind::WebPage);
    s.name = QStringLiteral("Scores");
    s.path = page;
    db.addSource(db.addScene(QStringLiteral("Scores")), s);
    db.setSetting(QStringLiteral("output/height"), 360);
    return true;
}

// The Work area open at start with a web page panel and a web widget panel.
bool openWebPanels(const testsupport::TempDataDir &home)
{
    const QString data = home.subdir(QStringLiteral("data"));
    const QJsonArray panels{
        QJsonObject{{QStringLiteral("kind"), QStringLiteral("web")},
                    {QStringLiteral("settings"),
                     QJsonObject{{QStringLiteral("url"),
                                  QUrl::fromLocalFile(home.filePath(QStringLiteral("scores.html"))).toString()}}}},
        QJsonObject{{QStringLiteral("kind"), QStringLiteral("widget")},
                    {QStringLiteral("settings"), QJsonObject{{QStringLiteral("widget"), QStringLiteral("Poll")}}}}};
    const QJsonObject root{{QStringLiteral("current"), QStringLiteral("Web")},
                           {QStringLiteral("workspaces"),
                            QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Web")},
                                                   {QStringLiteral("grid"), QStringLiteral("2|2")},
                                                   {QStringLiteral("panels"), panels}}}}};
    QFile f(QDir(data).filePath(QStringLiteral("workspaces.json")));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QJsonDocument(root).toJson());
    f.close();
    Database db;
    if (!db.open(data, nullptr))
        return false;
    db.setSetting(QStringLiteral("workspace/open"), true);
    return true;
}

struct Recorded
{
    testsupport::ProgramRun run;
    QList<QColor> centre; // the centre pixel of each recorded frame
};

// Six seconds of Program recorded from the start.
Recorded recordProgram(const testsupport::TempDataDir &home, const QProcessEnvironment &environment)
{
    Recorded out;
    const QString folder = home.subdir(QStringLiteral("rec"));
    for (const QString &old : QDir(folder).entryList(QDir::Files))
        QFile::remove(QDir(folder).filePath(old));
    QProcess p;
    p.setProcessEnvironment(environment);
    out.run = testsupport::runToEnd(p, QStringLiteral(JORV_BIN_DIR "/Tremola"),
                                    {QStringLiteral("--data-dir"), home.subdir(QStringLiteral("data")),
                                     QStringLiteral("--test-record"), QStringLiteral("program"),
                                     QStringLiteral("--record-dir"), folder, QStringLiteral("--record-after"),
                                     QStringLiteral("0"), QStringLiteral("--quit-after"), QStringLiteral("6")},
                                    90000);
    const QStringList files = QDir(folder).entryList(QDir::Files);
    if (files.size() == 1)
        out.centre = testsupport::pixelTrack(QDir(folder).filePath(files.first()), QPoint(320, 180));
    return out;
}

QString eventLog(const testsupport::TempDataDir &home)
{
    QFile f(QDir(home.subdir(QStringLiteral("data/logs")))
                .filePath(QStringLiteral("events-%1.log").arg(QDate::currentDate().toString(Qt::ISODate))));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QJsonObject startMark(const testsupport::TempDataDir &home)
{
    QFile f(QDir(home.subdir(QStringLiteral("data"))).filePath(QStringLiteral("startup.json")));
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

// As the superuser, without anything in the environment turning the
// engine's sandbox off: the studio decides it itself.
QProcessEnvironment superuserEnvironment(const testsupport::TempDataDir &home)
{
    QProcessEnvironment e = testsupport::programEnvironment(home);
    e.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    e.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
    return e;
}

} // namespace

class TestStudioWebPage : public QObject
{
    Q_OBJECT
private slots:
    void pageOnProgram();
    void superuserPageOnProgram();
    void refusedEngineKeepsStudioOnAir();
    void earlyEndsHoldPagesBack();
};

void TestStudioWebPage::pageOnProgram()
{
    testsupport::TempDataDir home;
    QVERIFY(addGreenPageScene(home));
    const Recorded r = recordProgram(home, testsupport::programEnvironment(home));
    QVERIFY2(r.run.code == 0, qPrintable(r.run.err));
    QVERIFY(r.centre.size() > 60);
    // The page has loaded and fills the scene by the end.
    QVERIFY2(testsupport::colorsNear(r.centre.last(), QColor(0, 255, 0), 40), qPrintable(r.centre.last().name()));
}

void TestStudioWebPage::superuserPageOnProgram()
{
    if (::geteuid() != 0)
        QSKIP("needs the superuser");
    testsupport::TempDataDir home;
    QVERIFY(addGreenPageScene(home));
    const Recorded r = recordProgram(home, superuserEnvironment(home));
    QVERIFY2(r.run.code == 0, qPrintable(r.run.err));
    QVERIFY(r.centre.size() > 60);
    QVERIFY2(testsupport::colorsNear(r.centre.last(), QColor(0, 255, 0), 40), qPrintable(r.centre.last().name()));
    // Said once.
    QCOMPARE(eventLog(home).count(QStringLiteral("web pages start without the browser sandbox")), 1);
}

void TestStudioWebPage::refusedEngineKeepsStudioOnAir()
{
    if (::geteuid() != 0)
        QSKIP("needs the superuser, whom the engine refuses while its sandbox is on");
    testsupport::TempDataDir home;
    QVERIFY(addGreenPageScene(home));
    QVERIFY(openWebPanels(home));
    QProcessEnvironment refusing = superuserEnvironment(home);
    refusing.insert(QStringLiteral("JORV_WEB_SANDBOX"), QStringLiteral("keep"));
    const Recorded refused = recordProgram(home, refusing);
    // The studio ran its whole time and recorded Program throughout, without the page.
    QVERIFY2(refused.run.code == 0, qPrintable(refused.run.err));
    QVERIFY(refused.centre.size() > 60);
    QVERIFY2(!testsupport::colorsNear(refused.centre.last(), QColor(0, 255, 0), 40),
             qPrintable(refused.centre.last().name()));
    // The source tells why, in the engine's own words.
    const QString log = eventLog(home);
    QVERIFY2(log.contains(QStringLiteral("The web page %1 cannot be shown: Running as root without --no-sandbox")
                              .arg(home.filePath(QStringLiteral("scores.html")))),
             qPrintable(log));

    // The panels kept what they show.
    QFile panels(QDir(home.subdir(QStringLiteral("data"))).filePath(QStringLiteral("workspaces.json")));
    QVERIFY(panels.open(QIODevice::ReadOnly));
    const QByteArray stored = panels.readAll();
    QVERIFY2(stored.contains("scores.html") && stored.contains("\"Poll\""), stored.constData());

    // The next start shows the page.
    const Recorded next = recordProgram(home, superuserEnvironment(home));
    QVERIFY2(next.run.code == 0, qPrintable(next.run.err));
    QVERIFY(next.centre.size() > 60);
    QVERIFY2(testsupport::colorsNear(next.centre.last(), QColor(0, 255, 0), 40), qPrintable(next.centre.last().name()));
}

void TestStudioWebPage::earlyEndsHoldPagesBack()
{
    testsupport::TempDataDir home;
    QVERIFY(addGreenPageScene(home));
    // Two starts end abnormally a few seconds in, while the page's engine starts.
    for (int end = 1; end <= 2; ++end) {
        QProcess p;
        p.setProcessEnvironment(testsupport::programEnvironment(home));
        p.start(QStringLiteral(JORV_BIN_DIR "/Tremola"),
                {QStringLiteral("--data-dir"), home.subdir(QStringLiteral("data")), QStringLiteral("--quit-after"),
                 QStringLiteral("60")});
        QVERIFY(p.waitForStarted());
        // This start's own mark: it counts the ends before it.
        const auto webStarting = [&home, end] {
            const QJsonObject mark = startMark(home);
            return mark.value(QStringLiteral("starting")).toArray().contains(QStringLiteral("web"))
                && mark.value(QStringLiteral("failedStarts")).toObject().value(QStringLiteral("web")).toInt()
                == end - 1;
        };
        QTRY_VERIFY_WITH_TIMEOUT(webStarting(), 30000);
        p.kill();
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);
    }
    QCOMPARE(startMark(home).value(QStringLiteral("failedStarts")).toObject().value(QStringLiteral("web")).toInt(), 1);

    // The third holds web pages back and says so; everything else is on air.
    const Recorded held = recordProgram(home, testsupport::programEnvironment(home));
    QVERIFY2(held.run.code == 0, qPrintable(held.run.err));
    QVERIFY(held.centre.size() > 60);
    QVERIFY2(!testsupport::colorsNear(held.centre.last(), QColor(0, 255, 0), 40),
             qPrintable(held.centre.last().name()));
    const QString log = eventLog(home);
    QVERIFY2(log.contains(QStringLiteral("Web pages, web panels and widgets are held back")), qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("cannot be shown: held back")), qPrintable(log));
    // It ended cleanly: no start is marked in progress, the hold stays until brought back.
    const QJsonObject mark = startMark(home);
    QCOMPARE(mark.value(QStringLiteral("running")).toBool(true), false);
    QCOMPARE(mark.value(QStringLiteral("heldBack")).toArray(), QJsonArray{QStringLiteral("web")});
}

QTEST_MAIN(TestStudioWebPage)
#include "tst_studiowebpage.moc"
