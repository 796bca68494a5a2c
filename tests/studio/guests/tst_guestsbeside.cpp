// Two browser guests added to one scene of the real studio program, and a
// third browser on the first guest's link: Program shows both guests whole,
// side by side, each at a place of its own; the third browser waits and
// takes neither the place nor the word of the guest on air, also when the
// guest's own page calls again before the studio has heard its call end; and
// after a stall of a guest's browser or of the studio itself, the event log's
// last word on each guest says what Program shows. A guest the operator takes off
// Program is still in the call, and one who presses Leave has left: neither
// has dropped out, however long after the log is read.
#include "studio/app/database.h"
#include "tests/studio/guests/guestbrowser.h"
#include "tests/studio/guests/guestdevices.h"
#include "tests/studio/guests/guestpeers.h"
#include "tests/support/httppeer.h"
#include "tests/support/loadbound.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QPointF>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

#include <signal.h>

using namespace guestpeers;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kTolerance = 60;
// Longer than the third browser was once let in before it was thrown out.
constexpr int kThirdMs = 15000;
constexpr int kStallMs = 10000;
// A page that calls again is back on air within this: its own gathering, the
// studio's answer and the connection.
constexpr int kCallAgainMs = 20000;
// What the recording must show at its end, after the last word.
constexpr int kLastMs = 3000;
// Longer than a call waits for a browser that no longer answers before it says the guest dropped out.
constexpr int kAfterPartingMs = 15000;
constexpr char kPin[] = "482913";
// Only bounds a run that hangs: the test ends the studio once it has seen enough.
constexpr int kRunBoundS = 800;

constexpr CameraColor kCameraBlue{41, 240, 110};
constexpr CameraColor kCameraYellow{210, 16, 146};
constexpr CameraColor kCameraGrey{160, 128, 128};

const QColor kMagenta(255, 0, 255), kGreen(0, 238, 0), kBlue(16, 16, 240), kYellow(236, 236, 12), kGrey(160, 160, 160),
    kRed(Qt::red), kWhite(Qt::white);

// Named points of Program (fractions of the picture) and the colour each
// shows with both guests on air: guest 1 in the left half, guest 2 in the
// right, each picture 16:9, the red background above and below them (the
// cameras' blinking squares, at their top left corners, left out).
struct Point
{
    const char *name;
    QPointF at;
    QColor color;
    int guest; // whose picture it lies in, 0 for none
};
const Point kPoints[] = {
    {"guest 1, left", {0.12, 0.5}, kMagenta, 1},      {"guest 1, right", {0.37, 0.5}, kGreen, 1},
    {"guest 1, top left", {0.05, 0.33}, kMagenta, 1}, {"guest 1, bottom right", {0.47, 0.72}, kGreen, 1},
    {"guest 2, left", {0.63, 0.5}, kBlue, 2},         {"guest 2, right", {0.88, 0.5}, kYellow, 2},
    {"guest 2, top left", {0.56, 0.33}, kBlue, 2},    {"guest 2, bottom right", {0.98, 0.72}, kYellow, 2},
    {"above the guests", {0.5, 0.12}, kRed, 0},       {"below the guests", {0.5, 0.88}, kRed, 0},
};
// The middle of guest 1's blinking square on Program.
constexpr QPointF kGuestOneBlink{0.015, 0.278};

QPoint pixelOf(const QPointF &at)
{
    return QPoint(int(at.x() * kWidth), int(at.y() * kHeight));
}

// PageCallsAgain: guest 1's page takes its call for lost and calls again
// while the studio still holds that call, as after a stall that the page
// gave up on before the studio heard the call end.
enum class Stall { None, GuestBrowser, Studio, PageCallsAgain };
// How guest 2's time on air ends: not at all; the operator cuts Program to
// the second scene (without guests) from the web remote; guest 2 presses Leave.
enum class Parting { None, OffProgram, Leaves };

// What a point of Program shows at the end; invalid where nothing is promised.
QColor shownAtEnd(const Point &p, Parting parting)
{
    if (parting == Parting::OffProgram)
        return kWhite;
    if (parting == Parting::Leaves && p.guest == 2)
        return {};
    return p.color;
}

// The guest server's last word of the event log on a guest, as the operator
// reads it (not the signal watch's, whose words on an input differ).
QString lastWord(const QString &log, int slot)
{
    const QRegularExpression word(
        QStringLiteral(
            "Pelmo\\s+Guest %1 (joined|is back|left|dropped out|was dropped|is not connected|could not connect)")
            .arg(slot));
    QString last;
    for (const QString &line : log.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = word.match(line);
        if (m.hasMatch())
            last = m.captured(1);
    }
    return last;
}

bool onAirWord(const QString &word)
{
    return word == QLatin1String("joined") || word == QLatin1String("is back");
}

QString firstFile(const QString &folder)
{
    const QStringList files = QDir(folder).entryList(QDir::Files);
    return files.isEmpty() ? QString() : QDir(folder).filePath(files.first());
}

// Program as a guest's page shows it: the colours of the return picture at
// the named points, "" before any picture has come.
QList<QColor> programOnPage(Browser &b)
{
    QStringList points;
    for (const Point &p : kPoints)
        points << QStringLiteral("[%1,%2]").arg(p.at.x()).arg(p.at.y());
    const QString answer = b.script(
        QStringLiteral("const v = document.getElementById('back');"
                       "if (!v.videoWidth) return '';"
                       "const c = document.createElement('canvas'); c.width = v.videoWidth; c.height = v.videoHeight;"
                       "const g = c.getContext('2d'); g.drawImage(v, 0, 0);"
                       "return [%1].map(([x, y]) => Array.from(g.getImageData(Math.floor(x * c.width),"
                       "  Math.floor(y * c.height), 1, 1).data.slice(0, 3)).join(',')).join(' ');")
            .arg(points.join(QLatin1Char(','))));
    QList<QColor> colors;
    for (const QString &rgb : answer.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList c = rgb.split(QLatin1Char(','));
        colors.append(QColor(c.value(0).toInt(), c.value(1).toInt(), c.value(2).toInt()));
    }
    return colors;
}

bool shownAsAtEnd(Browser &b, Parting parting)
{
    const QList<QColor> seen = programOnPage(b);
    if (seen.size() != int(std::size(kPoints)))
        return false;
    for (size_t i = 0; i < std::size(kPoints); ++i)
        if (const QColor c = shownAtEnd(kPoints[i], parting);
            c.isValid() && !testsupport::colorsNear(seen[int(i)], c, kTolerance))
            return false;
    return true;
}

bool bothGuestsShown(Browser &b)
{
    return shownAsAtEnd(b, Parting::None);
}

testsupport::HttpReply remoteAction(quint16 port, const QJsonObject &body)
{
    const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return testsupport::HttpPeer(port).ask("POST /api/action HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
                                           + "\r\nx-jorv-pin: " + kPin
                                           + "\r\nContent-Type: application/json\r\nContent-Length: "
                                           + QByteArray::number(json.size()) + "\r\n\r\n" + json);
}

QString pageState(Browser &b)
{
    return b.script(QStringLiteral("return document.getElementById('stateText').textContent + '|' +"
                                   "document.getElementById('note').textContent + '|' +"
                                   "document.getElementById('screen').classList.contains('returning');"));
}

void signalAll(const QList<qint64> &pids, int signal)
{
    for (const qint64 pid : pids)
        ::kill(pid_t(pid), signal);
}

} // namespace

Q_DECLARE_METATYPE(Stall)
Q_DECLARE_METATYPE(Parting)

class TestGuestsBeside : public QObject
{
    Q_OBJECT
private slots:
    void guestsBesideGuests_data();
    void guestsBesideGuests();
};

void TestGuestsBeside::guestsBesideGuests_data()
{
    QTest::addColumn<Stall>("stall");
    QTest::addColumn<Parting>("parting");
    QTest::addColumn<QList<int>>("steady"); // guests on Program without a break once there
    QTest::addColumn<bool>("blink");        // the cameras keep Program changing
    QTest::newRow("two guests, a third browser on guest 1's link")
        << Stall::None << Parting::None << QList<int>{1, 2} << true;
    // Nothing in Program changes while the third browser waits: the pages
    // still say the call is on air.
    QTest::newRow("Program stands still") << Stall::None << Parting::None << QList<int>{1, 2} << false;
    QTest::newRow("guest 2's browser stalls 10 s") << Stall::GuestBrowser << Parting::None << QList<int>{1} << true;
    QTest::newRow("the studio stalls 10 s") << Stall::Studio << Parting::None << QList<int>{} << true;
    QTest::newRow("guest 1's page calls again while the studio holds its call")
        << Stall::PageCallsAgain << Parting::None << QList<int>{2} << true;
    QTest::newRow("the operator takes the guests off Program")
        << Stall::None << Parting::OffProgram << QList<int>{} << true;
    QTest::newRow("guest 2 presses Leave") << Stall::None << Parting::Leaves << QList<int>{1} << true;
}

void TestGuestsBeside::guestsBesideGuests()
{
    QFETCH(Stall, stall);
    QFETCH(Parting, parting);
    QFETCH(QList<int>, steady);
    QFETCH(bool, blink);
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("chromedriver")).isEmpty())
        QSKIP("chromium and chromedriver are not installed");
    testsupport::TempDataDir home;
    qputenv("JORV_SECRET_KEY_FILE", home.filePath(QStringLiteral("secret.key")).toUtf8());
    qputenv("JORV_PELMO_BIND", "127.0.0.1");
    const quint16 port = freePort();
    QVERIFY(port > 0);
    const quint16 remotePort = freePort();
    QVERIFY(remotePort > 0 && remotePort != port);
    const QStringList tokens{QStringLiteral("guestone23"), QStringLiteral("guesttwo45")};
    writeLinks(QDir(home.subdir(QStringLiteral("data"))).filePath(QStringLiteral("pelmo")),
               QJsonObject{{QStringLiteral("port"), int(port)},
                           {QStringLiteral("1"), tokens[0]},
                           {QStringLiteral("2"), tokens[1]}});
    {
        Database db;
        QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
        db.addSource(db.addScene(QStringLiteral("Guests")), testsupport::solidLayer(Qt::red));
        db.addSource(db.addScene(QStringLiteral("Studio")), testsupport::solidLayer(kWhite));
        db.setSetting(QStringLiteral("output/height"), kHeight);
        db.setSetting(QStringLiteral("control/remote"),
                      QJsonDocument(QJsonObject{{QStringLiteral("enabled"), true},
                                                {QStringLiteral("port"), int(remotePort)},
                                                {QStringLiteral("pin"), QString::fromLatin1(kPin)}})
                          .toJson(QJsonDocument::Compact));
    }
    // The operator adds a guest to the scene twice, as from the guest menu.
    const QString folder = home.subdir(QStringLiteral("rec"));
    testsupport::RunningProgram studio(QStringLiteral("Tremola"),
                                       {QStringLiteral("--test-record"), QStringLiteral("program"),
                                        QStringLiteral("--record-dir"), folder, QStringLiteral("--record-after"),
                                        QStringLiteral("0"), QStringLiteral("--quit-after"),
                                        QString::number(kRunBoundS), QStringLiteral("--ui-test"),
                                        QStringLiteral("preset=videocall@1000;preset=videocall@2000")},
                                       home);
    QVERIFY(studio.started());
    // A failed check shows what the studio said meanwhile.
    const std::shared_ptr<void> tellOnFailure(nullptr, [&home](void *) {
        if (QTest::currentTestFailed())
            qInfo("The studio's event log:\n%s", qPrintable(testsupport::studioEventLog(home).right(6000)));
    });
    QVERIFY(studio.untilListening({port, remotePort}, testsupport::boundUnderLoad(30000)));

    const QList<std::pair<CameraColor, CameraColor>> colors{{kCameraMagenta, kCameraGreen},
                                                            {kCameraBlue, kCameraYellow},
                                                            {kCameraGrey, kCameraGrey}};
    std::vector<std::unique_ptr<Browser>> browsers;
    const auto join = [&](int slot) {
        const int n = int(browsers.size());
        const QString camera = home.filePath(QStringLiteral("camera%1.y4m").arg(n));
        const QString voice = home.filePath(QStringLiteral("voice%1.wav").arg(n));
        if (!writeCamera(camera, blink, colors[n].first, colors[n].second) || !writeVoice(voice))
            return false;
        browsers.push_back(std::make_unique<Browser>());
        if (!browsers.back()->start(chromium, QStringLiteral("en"),
                                    {QStringLiteral("--allow-loopback-in-peer-connection"),
                                     QStringLiteral("--use-file-for-fake-video-capture=") + camera,
                                     QStringLiteral("--use-file-for-fake-audio-capture=") + voice}))
            return false;
        browsers.back()->open(QStringLiteral("https://127.0.0.1:%1/g/%2#join").arg(port).arg(tokens[slot - 1]));
        return true;
    };
    QVERIFY(join(1));
    QVERIFY(join(2));
    Browser &first = *browsers[0];
    Browser &second = *browsers[1];
    const QString live = QStringLiteral("Connected to the studio|");
    const int joinMs = testsupport::boundUnderLoad(40000);
    QTRY_VERIFY2_WITH_TIMEOUT(pageState(first).startsWith(live), qPrintable(pageState(first)), joinMs);
    QTRY_VERIFY2_WITH_TIMEOUT(pageState(second).startsWith(live), qPrintable(pageState(second)), joinMs);
    // Both on Program, each whole at its own place, as the guests see it.
    QTRY_VERIFY_WITH_TIMEOUT(bothGuestsShown(first), joinMs);

    // A third browser on guest 1's link waits: it is never on air, guest 1
    // stays, and the log says nothing of guest 1 but that it stays.
    if (parting == Parting::None) {
        const int wordsBefore = int(testsupport::studioEventLog(home).size());
        QVERIFY(join(1));
        Browser &third = *browsers[2];
        const QString waiting = QStringLiteral("Someone is in the call on this link. This page joins once that call ends.");
        QTRY_VERIFY2_WITH_TIMEOUT(pageState(third).contains(waiting), qPrintable(pageState(third)), joinMs);
        QElapsedTimer held;
        held.start();
        const QString onAir = QStringLiteral("|true");
        while (held.elapsed() < kThirdMs) {
            const QString thirdSays = pageState(third);
            QVERIFY2(thirdSays.endsWith(QLatin1String("|false")) && !thirdSays.startsWith(live), qPrintable(thirdSays));
            for (Browser *guest : {&first, &second}) {
                const QString says = pageState(*guest);
                QVERIFY2(says.startsWith(live) && says.endsWith(onAir), qPrintable(says));
            }
            QTest::qWait(500);
        }
        QVERIFY(bothGuestsShown(first));
        const QString duringThird = testsupport::studioEventLog(home).mid(wordsBefore);
        QCOMPARE(lastWord(duringThird, 1), QString());
        QCOMPARE(duringThird.count(QStringLiteral("Guest 1 stays on air: another browser opened the link")), 1);
        QVERIFY(onAirWord(lastWord(testsupport::studioEventLog(home), 1)));
        // It gives up before a stall: a browser still waiting then may be the
        // first to call once guest 1's own call has ended, and take the link.
        // It stays while guest 1's page calls again: the call goes on, so it must wait on.
        if (stall != Stall::PageCallsAgain)
            browsers.pop_back();
    }

    // Guest 1's page lets its call go and calls again; the old connection is
    // left open, so the studio goes on hearing it and counts it on air. The
    // page is back on air on its new call, and the third browser, still
    // asking every few seconds, is turned away all the while.
    if (stall == Stall::PageCallsAgain) {
        Browser &third = *browsers[2];
        const QString onAir = QStringLiteral("|true");
        const auto thirdWaits = [&] {
            const QString says = pageState(third);
            return says.endsWith(QLatin1String("|false")) && !says.startsWith(live);
        };
        third.script(QStringLiteral("window.refused = 0; const ask = window.fetch;"
                                    "window.fetch = async (...a) => { const r = await ask(...a);"
                                    "  if (r.status === 409) ++window.refused; return r; };"
                                    "return '';"));
        first.script(QStringLiteral("call = null; connect(); return '';"));
        QElapsedTimer back;
        back.start();
        const int backMs = testsupport::boundUnderLoad(kCallAgainMs);
        QString says;
        while (!(says = pageState(first)).startsWith(live) || !says.endsWith(onAir)) {
            QVERIFY2(back.elapsed() < backMs, qPrintable(says));
            QVERIFY2(thirdWaits(), qPrintable(pageState(third)));
            QTest::qWait(250);
        }
        qInfo("guest 1's page back on air %.1f s after it called again", double(back.elapsed()) / 1000.0);
        // Twice more the third browser asks and is turned away, while guest
        // 1's page stays on air (one whose return stops says so in 1.5 s).
        third.script(QStringLiteral("window.refused = 0; return '';"));
        QElapsedTimer turned;
        turned.start();
        const int turnedMs = testsupport::boundUnderLoad(kCallAgainMs);
        while (third.script(QStringLiteral("return String(window.refused);")).toInt() < 2) {
            QVERIFY2(turned.elapsed() < turnedMs, qPrintable(pageState(third)));
            QVERIFY2(thirdWaits(), qPrintable(pageState(third)));
            says = pageState(first);
            QVERIFY2(says.startsWith(live) && says.endsWith(onAir), qPrintable(says));
            QTest::qWait(250);
        }
        QTRY_VERIFY_WITH_TIMEOUT(bothGuestsShown(first), joinMs);
        browsers.pop_back();
    }

    // A stall of 10 s, of guest 2's browser or of the whole studio.
    const QList<qint64> stalled = stall == Stall::GuestBrowser ? second.processes()
        : stall == Stall::Studio                               ? QList<qint64>{studio.processId()}
                                                               : QList<qint64>{};
    const qsizetype wordsBeforeStall = testsupport::studioEventLog(home).size();
    if (!stalled.isEmpty()) {
        signalAll(stalled, SIGSTOP);
        QTest::qWait(kStallMs);
        signalAll(stalled, SIGCONT);
        // Both come back by themselves.
        QElapsedTimer back;
        back.start();
        const int backMs = testsupport::boundUnderLoad(60000);
        // Waited on until first seen: just after the stall the pages and
        // their return picture may still waver while they catch up.
        QVERIFY2(QTest::qWaitFor([&] { return pageState(first).startsWith(live); }, backMs),
                 qPrintable(pageState(first)));
        QVERIFY2(QTest::qWaitFor([&] { return pageState(second).startsWith(live); }, backMs),
                 qPrintable(pageState(second)));
        QVERIFY(QTest::qWaitFor([&] { return bothGuestsShown(first); }, backMs));
        qInfo("both guests back on Program %.1f s after the stall", double(back.elapsed()) / 1000.0);
    }
    // Guest 2's time on air ends, and the studio is watched for longer than a
    // silent browser takes to be said to have dropped out.
    if (parting == Parting::OffProgram) {
        QCOMPARE(remoteAction(remotePort, {{"action", "program"}, {"index", 1}}).status, 200);
        QTRY_VERIFY_WITH_TIMEOUT(shownAsAtEnd(first, parting), joinMs);
    } else if (parting == Parting::Leaves) {
        second.script(QStringLiteral("document.getElementById('leave').click(); return '';"));
    }
    if (parting != Parting::None) {
        QTest::qWait(testsupport::boundUnderLoad(kAfterPartingMs));
        // Whoever is still in the call says so on their page.
        for (Browser *guest : {&first, &second})
            if (guest == &first || parting == Parting::OffProgram)
                QVERIFY2(pageState(*guest).startsWith(live), qPrintable(pageState(*guest)));
    }
    // The last word on each guest, once Program has shown what it ends with for a while.
    QTest::qWait(kLastMs);
    QVERIFY(shownAsAtEnd(first, parting));
    const QString log = testsupport::studioEventLog(home);
    QString why;
    QVERIFY2(studio.stop(&why), qPrintable(why));
    qInfo("the studio's words on the guests:\n%s",
          qPrintable(log.split(QLatin1Char('\n')).filter(QStringLiteral("Guest ")).join(QLatin1Char('\n'))));
    for (int slot : {1, 2}) {
        const QString word = lastWord(log, slot);
        const bool left = parting == Parting::Leaves && slot == 2;
        QVERIFY2(left ? word == QLatin1String("left") : onAirWord(word),
                 qPrintable(QStringLiteral("guest %1: \"%2\"\n%3").arg(slot).arg(word, log.right(3000))));
    }
    QVERIFY2(parting == Parting::None || !log.contains(QLatin1String("dropped")), qPrintable(log.right(3000)));
    QVERIFY2(!log.contains(QLatin1String("could not connect")), qPrintable(log.right(3000)));
    // The studio's own stall is none of the guests': after it no word that a
    // guest went or came, and at most one that its page called again.
    if (stall == Stall::Studio) {
        const QString afterStall = log.mid(wordsBeforeStall);
        for (int slot : {1, 2}) {
            QVERIFY2(lastWord(afterStall, slot).isEmpty(), qPrintable(afterStall));
            QVERIFY2(afterStall.count(QStringLiteral("Guest %1 called again").arg(slot)) <= 1, qPrintable(afterStall));
        }
    }
    browsers.clear();

    // Guest 1's camera is still moving on Program at the end: its pictures
    // come from the call its page made again (after the studio's stall too).
    const QString file = firstFile(folder);
    QVERIFY(!file.isEmpty());
    if (stall == Stall::PageCallsAgain || stall == Stall::Studio) {
        const QList<QColor> square = testsupport::pixelTrack(file, pixelOf(kGuestOneBlink));
        const QList<QColor> end = square.mid(square.size() - kLastMs / 1000 * 30);
        const auto white = std::count_if(end.cbegin(), end.cend(),
                                         [](const QColor &c) { return testsupport::colorsNear(c, kWhite, kTolerance); });
        const auto magenta = std::count_if(end.cbegin(), end.cend(), [](const QColor &c) {
            return testsupport::colorsNear(c, kMagenta, kTolerance);
        });
        QVERIFY2(white > 0 && magenta > 0,
                 qPrintable(QStringLiteral("guest 1's square at the end: %1 white, %2 magenta of %3")
                                .arg(white)
                                .arg(magenta)
                                .arg(end.size())));
    }

    // The recording read back: the third browser's camera never on Program,
    // the steady guests never gone once there, and at the end both whole at
    // their places with the red around them (or the scene cut to).
    for (const Point &p : kPoints) {
        const QList<QColor> track = testsupport::pixelTrack(file, pixelOf(p.at));
        QVERIFY2(track.size() > 10 * 30, qPrintable(QString::number(track.size())));
        const QList<QColor> end = track.mid(track.size() - kLastMs / 1000 * 30);
        if (const QColor atEnd = shownAtEnd(p, parting); atEnd.isValid())
            for (const QColor &c : end)
                QVERIFY2(testsupport::colorsNear(c, atEnd, kTolerance),
                         qPrintable(QStringLiteral("%1 at the end: %2").arg(QLatin1String(p.name), c.name())));
        if (p.guest == 0)
            continue;
        qsizetype shown = -1, grey = 0, gone = 0;
        for (qsizetype i = 0; i < track.size(); ++i) {
            if (testsupport::colorsNear(track[i], kGrey, 30))
                ++grey;
            if (shown < 0 && testsupport::colorsNear(track[i], p.color, kTolerance))
                shown = i;
            else if (shown >= 0 && !testsupport::colorsNear(track[i], p.color, kTolerance))
                ++gone;
        }
        qInfo("%s: first shown at frame %lld of %lld, not shown in %lld frames after", p.name, qlonglong(shown),
              qlonglong(track.size()), qlonglong(gone));
        QVERIFY2(grey == 0,
                 qPrintable(QStringLiteral("%1: the third browser's camera in %2 frames")
                                .arg(QLatin1String(p.name))
                                .arg(grey)));
        if (steady.contains(p.guest))
            QVERIFY2(gone == 0,
                     qPrintable(QStringLiteral("%1: gone in %2 frames").arg(QLatin1String(p.name)).arg(gone)));
    }
}

QTEST_GUILESS_MAIN(TestGuestsBeside)
#include "tst_guestsbeside.moc"
