// Media into the project on their own: the undo and files areas with stub
// host callbacks stand in for the window.
#include "editor/model/editorcontext.h"
#include "editor/render/mediareader.h"
#include "editor/ui/filesarea.h"
#include "editor/ui/mediaarea.h"
#include "editor/ui/undoarea.h"
#include "tests/support/tempdatadir.h"

#include <QMessageBox>
#include <QSettings>
#include <QTest>

using namespace editor;
using namespace testsupport;

namespace {

// Each area takes pointers to members declared above it, so the order matters: context and
// settings, then undo, then files, then media.
struct Stubs
{
    TempDataDir dir;
    // Answers to coming questions, used up from the front. When the list is empty, the answer is
    // No.
    QList<int> answers;
    QStringList notices;
    QSet<int32_t> selected;
    QList<int> released;
    EditorContext context;
    QSettings settings{dir.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    UndoArea undo{UndoArea::Services{&context},
                  UndoArea::Host{[] { return true; }, [this](bool modified) { undo.setModified(modified); }, [] {},
                                 [this](const QString &text) { notices.append(text); }, [](const QString &) {}}};
    FilesArea files{FilesArea::Services{nullptr, &context, &settings, &undo, dir.path()}, FilesArea::Host{}};
    MediaArea media{MediaArea::Services{nullptr, &settings, &undo, &files, nullptr, dir.path()}, host()};

    // Called while the last member is being built. The callbacks keep a pointer to this object, so
    // the fields they use stand above that member.
    MediaArea::Host host()
    {
        MediaArea::Host h;
        h.ask = [this](const QString &, const QString &, int, int) {
            return answers.isEmpty() ? int(QMessageBox::No) : answers.takeFirst();
        };
        h.showStatus = [this](const QString &text) { notices.append(text); };
        h.selection = [this] { return selected; };
        h.select = [this](const QSet<int32_t> &clips) { selected = clips; };
        // Notes which media the area announces as going, so a test can see that a refused removal
        // announces nothing.
        h.removingMedia = [this](int mediaId, const Project &) { released.append(mediaId); };
        return h;
    }

    // A 4 s, 29.97 fps picture file, as the reader would describe it.
    int addFilm()
    {
        MediaInfo info;
        info.ok = true;
        info.hasVideo = true;
        // In microseconds: 4,000,000 is 4 s.
        info.durationUs = 4000000;
        // The odd width and the fractional rate are on purpose. The sequence that takes this
        // format must end up 1280 wide, an even number, and at 30 whole frames a second.
        info.size = QSize(1281, 720);
        info.fps = 29.97;
        // Paths and descriptions go in as two lists of the same length. No film is written to
        // disk, as the description comes ready-made. An empty result gives 0, which the tests can
        // tell from a real id.
        const QList<int> ids = media.addProbedMedia({dir.filePath(QStringLiteral("film.mp4"))}, {info});
        return ids.value(0);
    }
};

} // namespace

class TstMediaArea : public QObject
{
    Q_OBJECT
private slots:
    void placedFilmIsOneStepAndSelected();
    void usedMediaGoesOnlyWhenTheUserSaysSo();
};

void TstMediaArea::placedFilmIsOneStepAndSelected()
{
    Stubs s;
    const int film = s.addFilm();
    QVERIFY(film != 0);
    // Importing is a step of its own, apart from the placing below.
    QCOMPARE(s.undo.history().undoCount(), 1);
    QCOMPARE(s.notices.last(), QStringLiteral("Import"));
    QCOMPARE(s.settings.value(QStringLiteral("lastMediaFolder")).toString(), s.dir.path());

    s.media.placeMedia(film, 10, 0);
    QCOMPARE(s.undo.history().undoCount(), 2);
    QCOMPARE(s.notices.last(), QStringLiteral("Place"));
    // The empty sequence took the film's format.
    QCOMPARE(s.undo.project().size, QSize(1280, 720));
    QCOMPARE(s.undo.project().fps, 30);
    // Without this check an empty selection would pass, as the loop below would have nothing to
    // compare.
    QVERIFY(!s.selected.isEmpty());
    for (int32_t id : std::as_const(s.selected))
        QCOMPARE(s.undo.project().clip(id)->start, 10);
}

void TstMediaArea::usedMediaGoesOnlyWhenTheUserSaysSo()
{
    Stubs s;
    const int film = s.addFilm();
    s.media.placeMedia(film, 0, 0);
    // Counted after importing and placing, so the checks below see just what removing adds.
    const int steps = s.undo.history().undoCount();
    // No answer is waiting, so the question gets No: the media and its clip stay, and nothing is
    // announced.
    s.media.removeMedia(film);
    QCOMPARE(s.undo.history().undoCount(), steps);
    QVERIFY(s.released.isEmpty());

    // With Yes, the media and the clip that used it go together in a single step, so one undo can
    // bring both back.
    s.answers = {int(QMessageBox::Yes)};
    s.media.removeMedia(film);
    QCOMPARE(s.undo.history().undoCount(), steps + 1);
    QCOMPARE(s.released, QList<int>({film}));
    QVERIFY(s.undo.project().clips.isEmpty());
}

QTEST_MAIN(TstMediaArea)
#include "tst_mediaarea.moc"
