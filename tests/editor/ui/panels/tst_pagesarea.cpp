// The mixer page and the 3D key on their own: a main window, the commands
// area and stub host callbacks stand in for the editor's window.
#include "editor/export/exporter.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/panels/pagesarea.h"
#include "editor/ui/shell/commandsarea.h"
#include "editor/ui/sound/mixerpage.h"
#include "editor/ui/sound/mixerpanel.h"
#include "tests/editor/ui/areastubs.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/peaksignals.h"

#include <QTemporaryDir>

#include <QKeySequence>
#include <QMainWindow>
#include <QPushButton>
#include <QShortcut>
#include <QTest>

#include <cmath>
#include <numbers>

using namespace editor;
using testsupport::PeakSignal;

Q_DECLARE_METATYPE(PeakSignal)

namespace {

struct Stubs : AreaStubs
{
    QMainWindow main;
    QPushButton threeDKey;
    QStringList folders;
    MonitorPanel program{MonitorPanel::Program, context};
    CommandsArea commands{CommandsArea::Services{&main, &settings},
                          CommandsArea::Host{[](const QString &) {}, [] {}, [](const QString &) {}}};
    PagesArea area{PagesArea::Services{&main, &undo, nullptr, &commands, nullptr, &program, nullptr, nullptr, nullptr,
                                       nullptr, &threeDKey},
                   PagesArea::Host{[] { return QSet<int32_t>(); }, [] { return qint64(0); },
                                   [this](const QString &text) { notices.append(text); }, [this] { return folders; },
                                   [this](const QString &folder) { folders.append(folder); }}};
};

// A film of the sound file alone, four seconds long.
Project soundFilm(const QString &path)
{
    Project p;
    Media m;
    m.path = path;
    m.hasAudio = true;
    m.durationUs = 4000000;
    Clip c;
    c.media = p.addMedia(m);
    c.id = p.takeId();
    c.track = p.trackIds(1).first();
    c.length = 100;
    p.clips.append(c);
    return p;
}

} // namespace

class TstPagesArea : public QObject
{
    Q_OBJECT
private slots:
    void mixerPageIsMadeOnceWithTheTransportKeys();
    void measuresAndNormalisesTheFilm();
    void normalisedExportStaysUnderTheCeiling_data();
    void normalisedExportStaysUnderTheCeiling();
};

void TstPagesArea::mixerPageIsMadeOnceWithTheTransportKeys()
{
    Stubs s;
    int plays = 0;
    s.commands.addCommand(
        QStringLiteral("playPause"), QStringLiteral("Play / pause"), QString(), {QKeySequence(Qt::Key_Space)},
        [&plays] { ++plays; }, nullptr);
    QVERIFY(!s.area.mixerPage());
    s.area.showMixerPage(-1, 0);
    MixerPage *page = s.area.mixerPageWindow();
    QVERIFY(page);
    QVERIFY(page->isVisible());
    QCOMPARE(page->parent(), &s.main);
    const QList<QShortcut *> keys = page->findChildren<QShortcut *>();
    QCOMPARE(keys.size(), 1);
    emit keys.first()->activated();
    QCOMPARE(plays, 1);
    s.area.showMixerPage(-1, 0);
    QCOMPARE(s.area.mixerPageWindow(), page);

    // The page's mixer lists the stored plug-in folders and adds to them.
    page->panel()->addFolder(QStringLiteral("/plugins"));
    QCOMPARE(page->panel()->extraFolders(), QStringList{QStringLiteral("/plugins")});
    emit page->panel()->measureRequested(false, -23.0);
    QCOMPARE(s.notices.last(), QStringLiteral("The timeline is empty"));

    s.threeDKey.setCheckable(true);
    s.threeDKey.setChecked(true);
    s.area.leaveThreeDSwitch();
    QVERIFY(!s.threeDKey.isChecked());
}

void TstPagesArea::measuresAndNormalisesTheFilm()
{
    Stubs s;
    MixerPanel panel;
    s.area.connectMixer(&panel);
    s.area.measureLoudness(true, -14);
    QCOMPARE(s.notices.last(), QStringLiteral("The timeline is empty"));

    // A 4 s tone peaking at -23 dBFS in both channels: about -23 LUFS.
    QTemporaryDir dir;
    QVERIFY(testsupport::makeToneWav(dir.filePath("tone.wav"), 1000, 4.0, std::pow(10.0, -23 / 20.0)));
    Project p = soundFilm(dir.filePath("tone.wav"));
    s.undo.replace(p);
    s.area.measureLoudness(false, -14);
    QVERIFY2(panel.filmLoudnessText().startsWith("Film: -23.0 LUFS"), qPrintable(panel.filmLoudnessText()));
    QCOMPARE(s.undo.project().master.volume, 0.0);
    // Normalising to -14: +9 dB, and the true peak (-14 dBTP after it) stays under the ceiling.
    s.area.measureLoudness(true, -14);
    const double gain = s.undo.project().master.volume;
    QVERIFY2(std::fabs(gain - 9.0) < 0.1, qPrintable(QString::number(gain)));
    QVERIFY2(s.notices.last().startsWith("Master level +9.0 dB: about -14.0 LUFS"), qPrintable(s.notices.last()));

    // A silent film has nothing to normalise.
    QVERIFY(testsupport::makeToneWav(dir.filePath("quiet.wav"), 1000, 4.0, 0.0));
    p.media[0].path = dir.filePath("quiet.wav");
    s.undo.replace(p);
    s.area.measureLoudness(true, -14);
    QCOMPARE(s.notices.last(), QStringLiteral("The film is silent; there is nothing to normalise"));
    QCOMPARE(panel.filmLoudnessText(), QStringLiteral("The film is silent."));
}

void TstPagesArea::normalisedExportStaysUnderTheCeiling_data()
{
    QTest::addColumn<PeakSignal>("signal");
    QTest::addColumn<bool>("abrupt");
    for (const PeakSignal &s : testsupport::interSamplePeakSignals())
        QTest::newRow(qPrintable(s.name)) << s << false;
    for (const PeakSignal &s : testsupport::fullBandPeakSignals())
        QTest::newRow(qPrintable(QStringLiteral("full band: ") + s.name)) << s << false;
    // The film begins at full level at its first sample, each burst cut in and out.
    for (const PeakSignal &s : testsupport::interSamplePeakSignals())
        if (s.name.contains(QLatin1String("fs")))
            QTest::newRow(qPrintable(QStringLiteral("abrupt: ") + s.name)) << s << true;
    for (const PeakSignal &s : testsupport::fullBandPeakSignals())
        QTest::newRow(qPrintable(QStringLiteral("abrupt full band: ") + s.name)) << s << true;
}

// Short bursts of a signal with peaks between its samples over a quiet bed:
// quiet enough that normalising to -14 LUFS is held back by the -1 dBTP
// ceiling, and the export, read by ebur128 and sixteen times oversampled by
// soxr, peaks at or under it.
void TstPagesArea::normalisedExportStaysUnderTheCeiling()
{
    QFETCH(PeakSignal, signal);
    QFETCH(bool, abrupt);
    const std::vector<float> film = testsupport::peakBursts(signal, abrupt);
    QTemporaryDir dir;
    QVERIFY(testsupport::writeFloatWav(dir.filePath("bursts.wav"), film, signal.channels, signal.rate));

    Stubs s;
    MixerPanel panel;
    s.area.connectMixer(&panel);
    s.undo.replace(soundFilm(dir.filePath("bursts.wav")));
    emit panel.measureRequested(true, -14.0);
    const double gain = s.undo.project().master.volume;

    EncodeSettings settings;
    settings.path = dir.filePath("film.wav");
    settings.codec = QStringLiteral("none");
    settings.audioCodec = QStringLiteral("pcm32f");
    QString message;
    QVERIFY2(exportRun(s.undo.project(), settings, nullptr, {}, &message), qPrintable(message));
    const double peak = testsupport::ebur128TruePeak(settings.path);
    const double fine = testsupport::soxr16TruePeak(settings.path);
    const QString both = QStringLiteral("%1; master %2 dB, export %3 dBTP, soxr x16 %4")
                             .arg(s.notices.last())
                             .arg(gain, 0, 'f', 2)
                             .arg(peak, 0, 'f', 1)
                             .arg(fine, 0, 'f', 2);
    qInfo().noquote() << signal.name << both;
    QVERIFY2(s.notices.last().startsWith(QStringLiteral("Master level")), qPrintable(both));
    // The ceiling held the gain back.
    QVERIFY2(!s.notices.last().endsWith(QStringLiteral("about -14.0 LUFS")), qPrintable(both));
    QVERIFY2(std::isfinite(peak) && peak <= -1.0, qPrintable(both));
    QVERIFY2(std::isfinite(fine) && fine <= -1.0, qPrintable(both));
}

QTEST_MAIN(TstPagesArea)
#include "tst_pagesarea.moc"
