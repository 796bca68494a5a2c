// The editor's start-up with its main window: --grab pictures the real
// window on a project without touching the project or leaving a recovery
// copy, and no recovery is offered where it must not be.
#include "editor/model/document.h"
#include "editor/render/mediareader.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/packfixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTest>

using namespace editor;

namespace {

// Gives an empty array when the file cannot be opened, so callers compare contents without a
// separate check for the open.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The centre of the program picture in a 1280 x 760 window with only the
// program monitor and the timeline open.
QColor programCentre(const QImage &shot)
{
    return shot.pixelColor(640, 240);
}

} // namespace

// The film and the project are made once and shared by the tests. Each test uses a fresh home
// folder for the program's data, so only the project is common to them, and it must stay
// unchanged.
class TstEditorStartup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void grabShowsTheFrameAtThePlayhead_data();
    void grabShowsTheFrameAtThePlayhead();
    void grabAndMarketplaceOfferNoRecovery();
    void grabPassesOverBombPacks();

private:
    testsupport::TempDataDir m_media;
    QString m_project;
};

// Runs before the other slots, and if it fails Qt Test runs none of them. The project it leaves
// holds a single red film of the project's own size, so that red fills the program picture.
void TstEditorStartup::initTestCase()
{
    const QString video = m_media.filePath(QStringLiteral("red.mp4"));
    testsupport::VideoSpec spec;
    spec.width = 320;
    spec.height = 240;
    spec.frames = 25;
    // Ignores the frame number: every frame is the same red, so the test does not depend on which
    // exact frame the program shows.
    spec.painter = [](int) {
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(QColor(220, 30, 30));
        return image;
    };
    QString why;
    QVERIFY2(testsupport::makeVideo(video, spec, &why), qPrintable(why));
    const MediaInfo info = openMediaFile(video);
    QVERIFY(info.ok);
    Project p;
    p.size = QSize(320, 240);
    Media m;
    m.path = video;
    m.hasVideo = true;
    m.durationUs = info.durationUs;
    m.size = info.size;
    m.fps = info.fps;
    const int32_t id = p.addMedia(m);
    p.placeMedia(id, 0, 25, 0, p.trackIds(0).first(), 0, false);
    m_project = m_media.filePath(QStringLiteral("red.jorvedit"));
    QVERIFY(writeProjectFile(m_project, p, why));
}

void TstEditorStartup::grabShowsTheFrameAtThePlayhead_data()
{
    QTest::addColumn<QString>("at");
    QTest::addColumn<bool>("red");
    QTest::newRow("inside the clip") << "10" << true;
    QTest::newRow("past the end") << "400" << false;
}

void TstEditorStartup::grabShowsTheFrameAtThePlayhead()
{
    QFETCH(QString, at);
    QFETCH(bool, red);
    testsupport::TempDataDir home;
    const QString data = home.subdir(QStringLiteral("data"));
    const QString shot = home.filePath(QStringLiteral("shot.png"));
    const QByteArray before = bytesOf(m_project);
    // Set in the test's own environment, as runProgram is handed no variables here. It is cleared
    // again before the first check, since a failed check returns at once and would leave it set
    // for later tests.
    qputenv("JORV_GRAB_SIZE", "1280x760");
    const testsupport::ProgramRun r =
        testsupport::runProgram(QStringLiteral("JorvEditor"),
                                {QStringLiteral("--grab"), shot, QStringLiteral("--at"), at,
                                 QStringLiteral("--language"), QStringLiteral("en"), m_project},
                                home);
    qunsetenv("JORV_GRAB_SIZE");
    QCOMPARE(r.code, 0);
    const QImage image(shot);
    QCOMPARE(image.size(), QSize(1280, 760));
    const QColor c = programCentre(image);
    // The film was painted (220, 30, 30), but video coding shifts colours a little, hence the wide
    // limits. Past the end of the clip the picture must be nearly black, with each channel below
    // 20.
    if (red)
        QVERIFY2(c.red() > 150 && c.green() < 80, qPrintable(c.name()));
    else
        QVERIFY2(c.red() < 20 && c.green() < 20 && c.blue() < 20, qPrintable(c.name()));
    QCOMPARE(bytesOf(m_project), before);
    // The run opened a project, yet it may not leave a recovery copy, which the next start would
    // take for the trace of a crash.
    QVERIFY(!QFile::exists(data + QStringLiteral("/autosave.jorvedit")));
    const QSettings ini(data + QStringLiteral("/editor.ini"), QSettings::IniFormat);
    // The window's layout is stored all the same, which shows that the run wrote its settings into
    // this data folder and that the check above looked in the right place.
    QVERIFY(!ini.value(QStringLiteral("window/panels")).toByteArray().isEmpty());
}

void TstEditorStartup::grabAndMarketplaceOfferNoRecovery()
{
    testsupport::TempDataDir home;
    const QString data = home.subdir(QStringLiteral("data"));
    const QString copy = data + QStringLiteral("/autosave.jorvedit");
    // Stands for the recovery copy of an earlier session that ended badly. It lies where the
    // program looks for one, so a normal start would have something to offer.
    QVERIFY(QFile::copy(m_project, copy));
    // The marketplace inside the editor: a program of its own would outlive the run.
    qputenv("JORV_MARKETPLACE_INPROCESS", "1");
    // An offer would wait for an answer until the run is killed.
    for (const QStringList &extra :
         {QStringList(), QStringList({QStringLiteral("--marketplace")}), QStringList({m_project})}) {
        const QStringList args =
            QStringList({QStringLiteral("--grab"), home.filePath(QStringLiteral("shot.png"))}) + extra;
        const testsupport::ProgramRun r = testsupport::runProgram(QStringLiteral("JorvEditor"), args, home, 30000);
        QCOMPARE(r.code, 0);
        // The copy must outlast each of the three runs. A run that quietly threw it away would
        // offer nothing either, but the user's work would be lost.
        QVERIFY(QFile::exists(copy));
    }
    qunsetenv("JORV_MARKETPLACE_INPROCESS");
}

// Packs in My effects that would unfold into gigabytes are refused as they
// are read: the window costs about what it costs without them.
void TstEditorStartup::grabPassesOverBombPacks()
{
    // Returns the highest memory use of one grab in KiB, or -1 if the run failed. The callers ask
    // for a value above 0, so a failed run cannot pass as a cheap one.
    auto peakKib = [](const testsupport::TempDataDir &home) {
        QProcess p;
        p.setProcessEnvironment(testsupport::programEnvironment(home));
        const testsupport::ProgramRun r =
            testsupport::runToEndMeasured(p, QStringLiteral(JORV_BIN_DIR "/JorvEditor"),
                                          {QStringLiteral("--data-dir"), home.subdir(QStringLiteral("data")),
                                           QStringLiteral("--grab"), home.filePath(QStringLiteral("shot.png")),
                                           QStringLiteral("--language"), QStringLiteral("en")},
                                          60000);
        return r.code == 0 ? r.peakKib : -1;
    };
    testsupport::TempDataDir plain;
    // Measured on the same machine with an empty data folder, so the limit below follows what the
    // window itself needs and is not a fixed figure.
    const qint64 without = peakKib(plain);
    QVERIFY(without > 0);
    testsupport::TempDataDir home;
    // Lies inside the data folder that peakKib passes to the program, so the packs are in place
    // before the window starts.
    const QString effects = home.subdir(QStringLiteral("data/effects"));
    for (int n = 0; n < 3; ++n) {
        QFile f(effects + QStringLiteral("/bomb-%1.jvpxf").arg(n));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(testsupport::keyBombPack(n));
    }
    const qint64 with = peakKib(home);
    QVERIFY(with > 0);
    // The allowance is 100 * 1024 KiB, or 100 MiB: with 300000 KiB for the plain run, the run with
    // the three packs must stay below 402400 KiB. Unfolding even one pack would go far beyond
    // that.
    QVERIFY2(with < without + 100 * 1024, qPrintable(QStringLiteral("%1 KiB against %2 KiB").arg(with).arg(without)));
}

QTEST_GUILESS_MAIN(TstEditorStartup)
#include "tst_editorstartup.moc"
