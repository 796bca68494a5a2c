// The playout window in the main window: clips of the rundown play over
// Program one after another through the real capture hub, then the scene
// shows again.
#include "studio/app/database.h"
#include "studio/engine/liveengine.h"
#include "studio/playout/cliplibrary.h"
#include "studio/ui/content/playoutwindow.h"
#include "studio/ui/graphics/overlaysarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/tempdatadir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

Source colour(const QColor &c)
{
    Source s;
    s.kind = int(SourceKind::SolidColor);
    s.color = c;
    s.rect = QRectF(0, 0, 1, 1);
    return s;
}

QString solidClip(const QString &folder, const QString &name, const QColor &c)
{
    testsupport::VideoSpec spec;
    spec.frames = 25; // one second
    spec.painter = [c](int) {
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(c);
        return picture;
    };
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".mp4");
    QString why;
    return testsupport::makeVideo(path, spec, &why) ? path : QString();
}

// Which of the colours the picture's centre is near, or "" for none.
QString nameOf(const QImage &picture)
{
    const QColor c = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    const QList<QPair<QString, QColor>> named{{"red", Qt::red}, {"green", Qt::green}, {"blue", Qt::blue}};
    for (const auto &[name, ref] : named)
        if (std::abs(c.red() - ref.red()) < 60 && std::abs(c.green() - ref.green()) < 60
            && std::abs(c.blue() - ref.blue()) < 60)
            return name;
    return {};
}

} // namespace

class TestPlayoutWindow : public QObject
{
    Q_OBJECT
private slots:
    void clipsPlayOverProgramThenTheSceneReturns();
    void tableAndKeysShowTheRundown();
    void keysGreyWhileTheyCannotAct();
};

void TestPlayoutWindow::clipsPlayOverProgramThenTheSceneReturns()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    db.addSource(db.addScene(QStringLiteral("red")), colour(Qt::red));
    db.setSetting(QStringLiteral("output/height"), 360);
    const QString green = solidClip(dir.subdir(QStringLiteral("clips")), QStringLiteral("green"), Qt::green);
    const QString blue = solidClip(dir.subdir(QStringLiteral("clips")), QStringLiteral("blue"), Qt::blue);
    QVERIFY(!green.isEmpty() && !blue.isEmpty());

    MainWindow w(&db);
    PlayoutWindow *playout = w.playoutWindow();
    QVERIFY(playout);
    QStringList seen;
    connect(w.engine(), &LiveEngine::programFrameReady, this, [&seen](const QImage &frame) {
        const QString name = nameOf(frame);
        if (!name.isEmpty() && (seen.isEmpty() || seen.last() != name))
            seen << name;
    });
    QTRY_COMPARE_WITH_TIMEOUT(seen, QStringList{QStringLiteral("red")}, 10000);

    playout->addClips({green, blue}, -1);
    QVERIFY(playout->library().waitForProbes(20000));
    QCOMPARE(playout->rundownTable()->rowCount(), 2);
    playout->playFrom(0);
    QCOMPARE(w.overlays()->overlayScene().sources.first().id, PlayoutPlayer::kOverlayPlateId);
    QTRY_VERIFY_WITH_TIMEOUT(!playout->player().onAir(), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(seen.last(), QStringLiteral("red"), 5000);
    QCOMPARE(seen, (QStringList{"red", "green", "blue", "red"}));

    // The measured lengths went into the stored rundown.
    const QJsonArray stored = QJsonDocument::fromJson(db.setting(QStringLiteral("playout/rundown")).toByteArray()).array();
    QCOMPARE(stored.size(), 2);
    for (const QJsonValue &row : stored) {
        const qint64 ms = row.toObject().value(QStringLiteral("ms")).toVariant().toLongLong();
        QVERIFY2(ms >= 900 && ms <= 1100, qPrintable(QString::number(ms)));
    }
}

void TestPlayoutWindow::tableAndKeysShowTheRundown()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    const QString folder = dir.subdir(QStringLiteral("news"));
    const QString a = solidClip(folder, QStringLiteral("a long name of thirty letters"), Qt::green);
    const QString b = solidClip(folder, QStringLiteral("b"), Qt::blue);
    MainWindow w(&db);
    PlayoutWindow *playout = w.playoutWindow();
    playout->addClips({a, QStringLiteral("/x/notes.txt"), b}, -1); // not a video: left out
    playout->rundownTable()->selectRow(1);
    playout->addBlock(QStringLiteral("21:00"));
    QVERIFY(playout->library().waitForProbes(20000));
    QTableWidget *table = playout->rundownTable();
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->columnSpan(1, 0), 5);
    QVERIFY(table->item(1, 0)->text().startsWith(QStringLiteral("Block 21:00:00   [00:00:01]")));
    QCOMPARE(table->item(1, 0)->background().color(), QColor(29, 78, 150));
    // A block says that its time starts nothing, and so does the studio's key to the window.
    QVERIFY(table->item(1, 0)->toolTip().endsWith(QStringLiteral("Nothing starts, stops or waits at that time.")));
    auto *key = w.findChild<QPushButton *>(QStringLiteral("playoutKey"));
    QVERIFY(key);
    QVERIFY(key->toolTip().contains(QStringLiteral("from PLAY")));
    QVERIFY(!key->toolTip().contains(QStringLiteral("by the clock")));
    QCOMPARE(table->item(2, 4)->text(), QStringLiteral("news"));
    QCOMPARE(table->item(2, 3)->text(), QStringLiteral("00:00:01"));

    playout->playFrom(0);
    QCOMPARE(table->item(0, 2)->background().color(), QColor(232, 32, 46)); // on air
    QCOMPARE(table->item(2, 2)->background().color(), QColor(20, 150, 70)); // next

    // A key of the second bank holds the long name cut to 22 letters, red while it plays.
    playout->player().setBank(1);
    playout->setPad(2, a);
    QCOMPARE(playout->player().pads()[14], a);
    playout->playPad(2);
    const QList<QPushButton *> keys = playout->findChildren<QPushButton *>();
    const auto it = std::find_if(keys.begin(), keys.end(),
                                 [](QPushButton *k) { return k->text().startsWith(QStringLiteral("3  ")); });
    QVERIFY(it != keys.end());
    QCOMPARE((*it)->text(), QStringLiteral("3  a long name of thirty \n00:00:01"));
    QVERIFY((*it)->styleSheet().contains(QStringLiteral("#c62828")));
}

void TestPlayoutWindow::keysGreyWhileTheyCannotAct()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    const QString a = solidClip(dir.subdir(QStringLiteral("clips")), QStringLiteral("a"), Qt::green);
    MainWindow w(&db);
    PlayoutWindow *playout = w.playoutWindow();
    const auto key = [playout](const QString &text) -> QPushButton * {
        for (QPushButton *k : playout->findChildren<QPushButton *>())
            if (k->text() == text)
                return k;
        return nullptr;
    };
    const QStringList transport{QStringLiteral("▶  PLAY"),  QStringLiteral("❚❚  PAUSE"), QStringLiteral("■  STOP"),
                                QStringLiteral("NEXT  ▶▶"), QStringLiteral("Up"),        QStringLiteral("Down"),
                                QStringLiteral("Remove"),   QStringLiteral("Clear"),     QStringLiteral("To rundown")};
    for (const QString &text : transport) {
        QVERIFY2(key(text), qPrintable(text));
        QVERIFY2(!key(text)->isEnabled(), qPrintable(text)); // an empty rundown: nothing to act on
    }
    playout->addClips({a}, -1);
    QVERIFY(key(QStringLiteral("▶  PLAY"))->isEnabled());
    QVERIFY(key(QStringLiteral("Clear"))->isEnabled());
    QVERIFY(!key(QStringLiteral("■  STOP"))->isEnabled());
    playout->rundownTable()->selectRow(0);
    QVERIFY(key(QStringLiteral("Remove"))->isEnabled());
    QVERIFY(!key(QStringLiteral("Up"))->isEnabled()); // the first row goes no higher

    // An empty instant key says what it needs, for it stays open to drops.
    QPushButton *pad = key(QStringLiteral("1\nempty"));
    QVERIFY(pad && pad->isEnabled());
    pad->click();
    bool told = false;
    for (const QLabel *l : playout->findChildren<QLabel *>())
        told = told || l->text().startsWith(QStringLiteral("Key 1 holds no clip yet"));
    QVERIFY(told);
}

QTEST_MAIN(TestPlayoutWindow)
#include "tst_playoutwindow.moc"
