// The window waits for the network's answers (the NDI® sources it finds)
// from its event loop, never inside the click that asked: a second ask while
// it searches adds nothing beside it, and a window closed and deleted while it
// searches is gone without taking the studio down.
#include "studio/app/database.h"
#include "studio/ui/content/contentarea.h"
#include "studio/ui/scenes/scenestatearea.h"
#include "studio/ui/shell/mainwindow.h"
#include "tests/support/loadbound.h"
#include "tests/support/tempdatadir.h"

#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// The stand-in runtime's search takes its whole time, as a real one does.
constexpr int kSearchMs = 2000;

} // namespace

class TestMainWindowWaits : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("NDI_RUNTIME_DIR_V6", FAKE_NDI_DIR); }
    void askedDuringTheSearch_data();
    void askedDuringTheSearch();
};

void TestMainWindowWaits::askedDuringTheSearch_data()
{
    QTest::addColumn<QString>("meanwhile"); // what comes while the network is searched
    QTest::addColumn<int>("added");         // NDI layers in the scene once it is over
    QTest::newRow("nothing") << "" << 1;
    QTest::newRow("a second ask") << "ask" << 1;
    QTest::newRow("the window closed and deleted") << "close" << 0;
}

void TestMainWindowWaits::askedDuringTheSearch()
{
    QFETCH(QString, meanwhile);
    QFETCH(int, added);
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    const qint64 scene = db.addScene(QStringLiteral("Studio"));
    auto window = std::make_unique<MainWindow>(&db);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QStringList asked;
    ContentArea::ContentDialogs d;
    d.item = [&asked](const QString &title, const QString &, const QStringList &items, int current, QString *answer) {
        asked.append(title);
        *answer = items.value(current);
        return true;
    };
    d.message = [&asked](bool, const QString &title, const QString &) { asked.append(title); };
    window->content()->setContentDialogs(d);
    window->sceneState()->selectRow(0);

    QTimer later;
    later.setSingleShot(true);
    later.setInterval(kSearchMs / 4);
    connect(&later, &QTimer::timeout, [&] {
        if (meanwhile == QLatin1String("ask")) {
            window->content()->addSourcePreset(QStringLiteral("ndi"));
        } else if (meanwhile == QLatin1String("close")) {
            window->close();
            window.reset();
        }
    });
    later.start();
    window->content()->addSourcePreset(QStringLiteral("ndi"));
    // The click's handler has returned while the network is still searched.
    QVERIFY(later.isActive());
    QVERIFY(asked.isEmpty());

    const auto ndiLayers = [&db, scene] {
        int n = 0;
        for (const Scene &s : db.loadScenes())
            if (s.id == scene)
                for (const Source &layer : s.sources)
                    n += layer.path.startsWith(QLatin1String("ndi:")) ? 1 : 0;
        return n;
    };
    if (added > 0) {
        QTRY_VERIFY_WITH_TIMEOUT(ndiLayers() == added, testsupport::boundUnderLoad(4 * kSearchMs));
        QCOMPARE(asked, QStringList{QStringLiteral("NDI®")});
    }
    // Long after the search: still one layer (or none from a window that is gone).
    QTest::qWait(2 * kSearchMs);
    QCOMPARE(ndiLayers(), added);
    if (window)
        QCOMPARE(window->sceneState()->scenes().first().sources.size(), qsizetype(added));
}

QTEST_MAIN(TestMainWindowWaits)
#include "tst_mainwindowwaits.moc"
