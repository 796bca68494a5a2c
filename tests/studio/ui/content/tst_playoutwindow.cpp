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
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// A source that fills the whole picture: the rect is in fractions of the frame, not in pixels.
Source colour(const QColor &c)
{
    Source s;
    s.kind = int(SourceKind::SolidColor);
    s.color = c;
    s.rect = QRectF(0, 0, 1, 1);
    return s;
}

// Gives the path of a one-second mp4, or an empty string when it could not be made; the reason in
// why is dropped.
QString solidClip(const QString &folder, const QString &name, const QColor &c)
{
    testsupport::VideoSpec spec;
    spec.frames = 25; // one second
    // The frame number is ignored, so all 25 pictures are alike and any frame of the clip tells
    // its colour.
    spec.painter = [c](int) {
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(c);
        return picture;
    };
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".mp4");
    QString why;
    return testsupport::makeVideo(path, spec, &why) ? path : QString();
}

// A one-second clip of one colour in the form a camera or disc writes:
// "mp4", "mpg" (an MPEG-2 program stream) or "mts" (H.264 in a transport
// stream, here under a name without an ending).
QString formClip(const QString &folder, const QString &name, const QColor &c, const QString &form)
{
    if (form == QLatin1String("mp4"))
        return solidClip(folder, name, c);
    // The "mts" form gets no ending at all, so its name gives a reader no hint of what it holds.
    const QString path = folder + QLatin1Char('/') + name + (form == QLatin1String("mpg") ? ".mpg" : "");
    // QColor::name() gives "#00ff00" for green; mid(1) drops the "#" and ffmpeg gets "0x00ff00".
    // 25 frames a second for one second match solidClip.
    const QString colour = QStringLiteral("color=c=0x%1:s=320x240:r=25:d=1").arg(c.name().mid(1));
    // The container is named with -f because ffmpeg could not infer it from a path without an
    // ending.
    const QStringList codec = form == QLatin1String("mpg")
        ? QStringList{"-c:v", "mpeg2video", "-q:v", "2", "-f", "mpeg"}
        : QStringList{"-c:v", "libx264", "-pix_fmt", "yuv420p", "-f", "mpegts"};
    return testsupport::runFfmpeg(QStringList{"-f", "lavfi", "-i", colour} + codec + QStringList{path}) ? path
                                                                                                       : QString();
}

// Which of the colours the picture's centre is near, or "" for none.
QString nameOf(const QImage &picture)
{
    // One pixel is enough, as the clips and the scene are each a single flat colour.
    const QColor c = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    const QList<QPair<QString, QColor>> named{{"red", Qt::red}, {"green", Qt::green}, {"blue", Qt::blue}};
    // Encoding shifts colours a little, so each channel may be up to 59 off: (10, 230, 5) is still
    // green. A half-way mix of red and green, about (128, 128, 0), is near none of the three and
    // gives an empty name.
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
    void clipsPlayOverProgramThenTheSceneReturns_data();
    void clipsPlayOverProgramThenTheSceneReturns();
    void tableAndKeysShowTheRundown();
    void filmsComeInByWhatTheyHold();
    void keysGreyWhileTheyCannotAct();
};

void TestPlayoutWindow::clipsPlayOverProgramThenTheSceneReturns_data()
{
    QTest::addColumn<QString>("greenForm");
    QTest::addColumn<QString>("blueForm");
    QTest::newRow("mp4") << "mp4"
                         << "mp4";
    QTest::newRow("a disc's MPEG-2 and a camera's file without an ending") << "mpg"
                                                                           << "mts";
}

void TestPlayoutWindow::clipsPlayOverProgramThenTheSceneReturns()
{
    QFETCH(QString, greenForm);
    QFETCH(QString, blueForm);
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    // addScene returns the id under which addSource files the red layer.
    db.addSource(db.addScene(QStringLiteral("red")), colour(Qt::red));
    db.setSetting(QStringLiteral("output/height"), 360);
    const QString green = formClip(dir.subdir(QStringLiteral("clips")), QStringLiteral("green"), Qt::green, greenForm);
    const QString blue = formClip(dir.subdir(QStringLiteral("clips")), QStringLiteral("blue"), Qt::blue, blueForm);
    QVERIFY(!green.isEmpty() && !blue.isEmpty());

    // The window works on the database, which works in the folder, so they are declared in that
    // order and go away in the reverse one.
    MainWindow w(&db);
    PlayoutWindow *playout = w.playoutWindow();
    QVERIFY(playout);
    QStringList seen;
    // Frames still queued when the test ends go with this, not to a gone list.
    QObject frames;
    // Notes a colour only when it changes: 25 green frames add one "green", and frames near no
    // named colour add nothing. With frames as the context object the lambda runs in the test's
    // own thread, so the list needs no lock.
    connect(w.engine(), &LiveEngine::programFrameReady, &frames, [&seen](const QImage &frame) {
        const QString name = nameOf(frame);
        if (!name.isEmpty() && (seen.isEmpty() || seen.last() != name))
            seen << name;
    });
    // Red must have been seen before a clip starts, or the sequence compared at the end would lack
    // its first entry.
    QTRY_COMPARE_WITH_TIMEOUT(seen, QStringList{QStringLiteral("red")}, 10000);

    playout->addClips({green, blue}, -1);
    // The probes measure the lengths that are compared with the stored rundown below.
    QVERIFY(playout->library().waitForProbes(20000));
    QCOMPARE(playout->rundownTable()->rowCount(), 2);
    playout->playFrom(0);
    // The player's plate must be in the overlay scene as soon as playFrom returns, before any
    // event is handled.
    QCOMPARE(w.overlays()->overlayScene().sources.first().id, PlayoutPlayer::kOverlayPlateId);
    // Were nothing played, this would pass at once; the list of colours below would then show it.
    QTRY_VERIFY_WITH_TIMEOUT(!playout->player().onAir(), 15000);
    // The player can be off air before the last frames have reached the lambda, so the return of
    // red gets its own wait.
    QTRY_COMPARE_WITH_TIMEOUT(seen.last(), QStringLiteral("red"), 5000);
    // The exact list also rules out the scene flashing through between the clips: that would read
    // red, green, red, blue, red.
    QCOMPARE(seen, (QStringList{"red", "green", "blue", "red"}));

    // The measured lengths went into the stored rundown: each file's length
    // as ffprobe reads it (a small program stream says less than it plays).
    const QJsonArray stored = QJsonDocument::fromJson(db.setting(QStringLiteral("playout/rundown")).toByteArray()).array();
    QCOMPARE(stored.size(), 2);
    for (const QJsonValue &row : stored) {
        const qint64 ms = row.toObject().value(QStringLiteral("ms")).toVariant().toLongLong();
        const QString path = row.toObject().value(QStringLiteral("path")).toString();
        // ffprobe gives the duration as a text in seconds, so "1.040000" becomes 1040 ms.
        const qint64 probed = qRound64(
            testsupport::probe(path).value("format").toObject().value("duration").toString().toDouble() * 1000);
        // A failed probe gives 0, which would agree with a row that was never measured, so 0 is
        // ruled out first. Beyond that 100 ms of difference are allowed.
        QVERIFY2(probed > 0 && std::abs(ms - probed) <= 100,
                 qPrintable(QStringLiteral("%1: %2 ms, ffprobe %3").arg(path).arg(ms).arg(probed)));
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
    // The block goes in before the selected row, so the rows are a, the block, b. The time given
    // without seconds is shown as 21:00:00.
    playout->addBlock(QStringLiteral("21:00"));
    QVERIFY(playout->library().waitForProbes(20000));
    QTableWidget *table = playout->rundownTable();
    QCOMPARE(table->rowCount(), 3);
    // A block is one cell across five columns, so its whole text sits in column 0.
    QCOMPARE(table->columnSpan(1, 0), 5);
    // One second is the length of one clip, not the two seconds of the whole rundown.
    QVERIFY(table->item(1, 0)->text().startsWith(QStringLiteral("Block 21:00:00   [00:00:01]")));
    QCOMPARE(table->item(1, 0)->background().color(), QColor(29, 78, 150));
    QCOMPARE(table->item(2, 4)->text(), QStringLiteral("news"));
    QCOMPARE(table->item(2, 3)->text(), QStringLiteral("00:00:01"));

    playout->playFrom(0);
    QCOMPARE(table->item(0, 2)->background().color(), QColor(232, 32, 46)); // on air
    // The next clip after row 0 is row 2, as the block between them is no clip.
    QCOMPARE(table->item(2, 2)->background().color(), QColor(20, 150, 70)); // next

    // A key of the second bank holds the long name cut to 22 letters, red while it plays.
    playout->player().setBank(1);
    playout->setPad(2, a);
    // A bank holds 12 keys, and both banks and keys count from 0: bank 1, key 2 is pad 1 * 12 + 2
    // = 14.
    QCOMPARE(playout->player().pads()[14], a);
    playout->playPad(2);
    // The keys are found by their text. Key index 2 is labelled 3, and the two spaces after the
    // number keep the bank key "3" from matching.
    const QList<QPushButton *> keys = playout->findChildren<QPushButton *>();
    const auto it = std::find_if(keys.begin(), keys.end(),
                                 [](QPushButton *k) { return k->text().startsWith(QStringLiteral("3  ")); });
    QVERIFY(it != keys.end());
    // The 22nd character of the name is the space after "thirty", which is why a space stands
    // before the line break.
    QCOMPARE((*it)->text(), QStringLiteral("3  a long name of thirty \n00:00:01"));
    QVERIFY((*it)->styleSheet().contains(QStringLiteral("#c62828")));
}

// Films of any ending the studio's reader plays go into the rundown and onto
// a key; words do not, and the window says which file and why.
void TestPlayoutWindow::filmsComeInByWhatTheyHold()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    const QString folder = dir.subdir(QStringLiteral("clips"));
    // An upper-case ending and a missing one are among the names, so a match on usual lower-case
    // endings would not take all three films.
    const QString mpg = folder + QStringLiteral("/News.mpg");
    const QString vob = folder + QStringLiteral("/VTS_01_1.VOB");
    const QString take = folder + QStringLiteral("/take");
    const QString words = folder + QStringLiteral("/running order.txt");
    QVERIFY(testsupport::makeMediaForm(mpg, QStringLiteral("mpg")));
    QVERIFY(testsupport::makeMediaForm(vob, QStringLiteral("vob")));
    QVERIFY(testsupport::makeMediaForm(take, QStringLiteral("m2ts")));
    QVERIFY(testsupport::makeMediaForm(words, QStringLiteral("text")));
    MainWindow w(&db);
    PlayoutWindow *playout = w.playoutWindow();
    // The words stand second, so refusing them must not stop the two films after them.
    playout->addClips({mpg, words, vob, take}, -1);
    QCOMPARE(playout->rundownTable()->rowCount(), 3);
    // The table and the player's rundown are counted apart, as a refused file must be in neither.
    QCOMPARE(playout->player().rundown().items().size(), 3);
    QVERIFY(playout->library().waitForProbes(20000));
    QCOMPARE(playout->rundownTable()->item(0, 3)->text(), QStringLiteral("00:00:01"));
    // The message box is open while the test goes on, so it must not block addClips; it is a child
    // of the window and is found by name.
    auto *said = playout->findChild<QMessageBox *>(QStringLiteral("playoutRefused"));
    QVERIFY(said);
    QVERIFY2(said->text().contains(QStringLiteral("running order.txt (")), qPrintable(said->text()));
    // Only the refused file is named, not those taken with it.
    QVERIFY(!said->text().contains(QStringLiteral("News.mpg")));
    said->close();
}

void TestPlayoutWindow::keysGreyWhileTheyCannotAct()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    const QString a = solidClip(dir.subdir(QStringLiteral("clips")), QStringLiteral("a"), Qt::green);
    MainWindow w(&db);
    PlayoutWindow *playout = w.playoutWindow();
    // Matches the whole text, since "1" is a bank key and "1\nempty" an instant key. Gives null
    // when no button reads so, which callers check before use.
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
    // PLAY and Clear need only a clip in the rundown, with no row selected by the test; STOP needs
    // something playing.
    QVERIFY(key(QStringLiteral("▶  PLAY"))->isEnabled());
    QVERIFY(key(QStringLiteral("Clear"))->isEnabled());
    QVERIFY(!key(QStringLiteral("■  STOP"))->isEnabled());
    playout->rundownTable()->selectRow(0);
    QVERIFY(key(QStringLiteral("Remove"))->isEnabled());
    QVERIFY(!key(QStringLiteral("Up"))->isEnabled()); // the first row goes no higher

    // An empty instant key says what it needs, for it stays open to drops.
    QPushButton *pad = key(QStringLiteral("1\nempty"));
    QVERIFY(pad && pad->isEnabled());
    // The click plays nothing and puts a hint in one of the window's labels.
    pad->click();
    bool told = false;
    for (const QLabel *l : playout->findChildren<QLabel *>())
        told = told || l->text().startsWith(QStringLiteral("Key 1 holds no clip yet"));
    QVERIFY(told);

    // The key of the bank shown stands pressed, the others not.
    QPushButton *first = key(QStringLiteral("1"));
    QPushButton *third = key(QStringLiteral("3"));
    QVERIFY(first && third && first->isCheckable());
    QVERIFY(first->isChecked() && !third->isChecked());
    // Banks count from 0 while their keys read from 1, so the key "3" shows bank 2.
    third->click();
    QCOMPARE(playout->player().bank(), 2);
    QVERIFY(third->isChecked() && !first->isChecked());
}

QTEST_MAIN(TestPlayoutWindow)
#include "tst_playoutwindow.moc"
