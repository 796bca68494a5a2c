// The mixer page and the 3D key on their own: a main window, the commands
// area and stub host callbacks stand in for the editor's window.
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/panels/pagesarea.h"
#include "editor/ui/shell/commandsarea.h"
#include "editor/ui/sound/mixerpage.h"
#include "editor/ui/sound/mixerpanel.h"
#include "tests/editor/ui/areastubs.h"
#include "tests/support/mediafixtures.h"

#include <QTemporaryDir>

#include <QKeySequence>
#include <QMainWindow>
#include <QPushButton>
#include <QShortcut>
#include <QTest>

using namespace editor;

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

} // namespace

class TstPagesArea : public QObject
{
    Q_OBJECT
private slots:
    void mixerPageIsMadeOnceWithTheTransportKeys();
    void measuresAndNormalisesTheFilm();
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
    Project p;
    Media m;
    m.path = dir.filePath("tone.wav");
    m.hasAudio = true;
    m.durationUs = 4000000;
    Clip c;
    c.media = p.addMedia(m);
    c.id = p.takeId();
    c.track = p.trackIds(1).first();
    c.length = 100;
    p.clips.append(c);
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

QTEST_MAIN(TstPagesArea)
#include "tst_pagesarea.moc"
