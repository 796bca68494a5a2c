// The media panel: tiles, tooltips, the drag format, drops, menus, badges.
#include "editor/ui/timeline/medialibrary.h"

#include "common/look.h"
#include "editor/ui/timeline/mediacache.h"
#include "tests/support/shownwidgets.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QUrl>

using namespace editor;

namespace {

// Describes a 75 s file without touching the disk. Size and rate are set only with a picture, and
// everything but a still has sound.
Media entry(const QString &path, bool video, bool still = false, const QString &generator = {})
{
    Media m;
    m.path = path;
    m.hasVideo = video;
    m.hasAudio = !still;
    m.still = still;
    m.durationUs = 75 * 1000000LL;
    m.size = video ? QSize(1920, 1080) : QSize();
    m.fps = video ? 25 : 0;
    m.generator = generator;
    return m;
}

// Writes a separator as "|", so entries, order and grouping can be compared as one plain list.
QStringList menuTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *a : menu->actions())
        texts.append(a->isSeparator() ? QStringLiteral("|") : a->text());
    return texts;
}

} // namespace

// Makes Media usable as a test data column in menus_data(). It has to stand at global scope and
// before the first use of the type there.
Q_DECLARE_METATYPE(editor::Media)

class TstMediaLibrary : public QObject
{
    Q_OBJECT
private slots:
    // Sets the look before the first panel is built, because tests below read pixel colours and
    // check whether texts are cut off.
    void initTestCase() { applyLook(qApp, false, false); }
    void durationText_data();
    void durationText();
    void tilesAndTooltips();
    void dragOffersTheIdOnly();
    void dropsGiveLocalPaths();
    void menus_data();
    void menus();
    void currentTileSurvivesARebuild();
    void cacheReportsRedrawTheirTiles();
    void noticeStaysWholeUntilClosed();
};

void TstMediaLibrary::durationText_data()
{
    QTest::addColumn<qint64>("us");
    QTest::addColumn<QString>("text");
    // The seconds are cut, not rounded: 3599.9 s stays at 59:59, where rounding would give
    // 1:00:00. The row after it is the first length with an hours part.
    QTest::newRow("59 min 59.9 s") << qint64(3599900000LL) << "59:59";
    QTest::newRow("one hour") << qint64(3600000000LL) << "1:00:00";
    QTest::newRow("75 s") << qint64(75000000) << "1:15";
    QTest::newRow("nothing") << qint64(0) << "0:00";
}

void TstMediaLibrary::durationText()
{
    QFETCH(qint64, us);
    QFETCH(QString, text);
    // The prefix is needed: inside the class, the plain name would find this test method and not
    // the function under test.
    QCOMPARE(editor::durationText(us), text);
}

void TstMediaLibrary::tilesAndTooltips()
{
    // The panel works without a cache, so most tests here leave it out and start no decoding.
    MediaLibrary library(nullptr);
    library.setProject(Project());
    QCOMPARE(library.statusLabel()->text(), QStringLiteral("0 file(s)"));
    Project p;
    const int video = p.addMedia(entry(QStringLiteral("/m/a.mp4"), true));
    Media withProxy = entry(QStringLiteral("/m/b.mp4"), true);
    withProxy.proxy = QStringLiteral("/p/b.mp4");
    p.addMedia(withProxy);
    Media sequence = entry(QString(), false, false, QStringLiteral("sequence"));
    p.addMedia(sequence);
    library.setProject(p);
    QCOMPARE(library.list()->count(), 3);
    // The tile carries the media id under Qt::UserRole. Selection, drags and menus go by this id,
    // since a row number changes when media are removed.
    QCOMPARE(library.list()->item(0)->data(Qt::UserRole).toInt(), video);
    QCOMPARE(library.list()->item(0)->toolTip(), QStringLiteral("/m/a.mp4\n1920\u00d71080  25.00 fps"));
    QCOMPARE(library.list()->item(1)->toolTip(),
             QStringLiteral("/m/b.mp4\n1920\u00d71080  25.00 fps\nProxy: /p/b.mp4"));
    // A sequence has no path or proxy to show, so its tooltip says how to use it.
    QCOMPARE(library.list()->item(2)->toolTip(),
             QStringLiteral("Sequence: drag it onto the timeline to use it as one clip, double-click to open it"));
    QCOMPARE(library.statusLabel()->text(), QStringLiteral("3 file(s)"));
}

void TstMediaLibrary::dragOffersTheIdOnly()
{
    MediaLibrary library(nullptr);
    Project p;
    Media m = entry(QStringLiteral("/m/a.mp4"), true);
    // The project hands out nextId as the new id, so this film becomes 12 and the drag must carry
    // the text "12".
    p.nextId = 12;
    p.addMedia(m);
    library.setProject(p);
    QCOMPARE(library.list()->mimeTypes(), QStringList({QStringLiteral("application/x-jorv-media")}));
    // mimeData() returns a new object that the caller owns.
    std::unique_ptr<QMimeData> data(library.list()->mimeData({library.list()->item(0)}));
    // One private format and no file address, so another program, which doesn't know the format,
    // finds nothing to take.
    QCOMPARE(data->formats(), QStringList({QStringLiteral("application/x-jorv-media")}));
    QCOMPARE(data->data(QStringLiteral("application/x-jorv-media")), QByteArray("12"));
    // Without tiles there is no data, and Qt then starts no drag.
    QVERIFY(!library.list()->mimeData({}));
}

void TstMediaLibrary::dropsGiveLocalPaths()
{
    MediaLibrary library(nullptr);
    library.resize(300, 200);
    library.show();
    QVERIFY(QTest::qWaitForWindowExposed(&library));
    QSignalSpy dropped(&library, &MediaLibrary::filesDropped);
    // The list's own drop handler, as a drag from the desktop reaches it.
    struct Target : MediaList
    {
        using MediaList::dropEvent;
    };
    const auto drop = [&library](QMimeData *data) {
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, {});
        // Cleared first, so that what isAccepted() gives comes from the handler.
        event.setAccepted(false);
        static_cast<Target *>(library.list())->dropEvent(&event);
        return event.isAccepted();
    };
    QMimeData files;
    // A web link sits between two local files: it is left out, and the files keep their order.
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/m/a.mp4")), QUrl(QStringLiteral("https://example.org/b.mp4")),
                   QUrl::fromLocalFile(QStringLiteral("/m/c.wav"))});
    const bool accepted = drop(&files);
    QCOMPARE(dropped.size(), 1);
    QVERIFY(accepted);
    QCOMPARE(dropped.last().at(0).toStringList(),
             QStringList({QStringLiteral("/m/a.mp4"), QStringLiteral("/m/c.wav")}));
    QMimeData links;
    links.setUrls({QUrl(QStringLiteral("https://example.org/b.mp4"))});
    // A drop of links alone is accepted and still signalled, with an empty list, so whoever
    // receives filesDropped must cope with no paths.
    QVERIFY(drop(&links));
    QCOMPARE(dropped.last().at(0).toStringList(), QStringList());
    QMimeData tile;
    tile.setData(QStringLiteral("application/x-jorv-media"), "3");
    drop(&tile);
    // The panel's own tile dropped back on it isn't a file import, so the count stays at the two
    // drops before it.
    QCOMPARE(dropped.size(), 2);
}

void TstMediaLibrary::menus_data()
{
    QTest::addColumn<Media>("media");
    QTest::addColumn<QStringList>("texts");
    Media proxied = entry(QStringLiteral("/m/a.mp4"), true);
    proxied.proxy = QStringLiteral("/p/a.mp4");
    // The proxy entries depend on the media: a video with a path gets "Make a proxy", and "Forget
    // the proxy" joins it once one is set. Stills, sounds and sequences get neither.
    QTest::newRow("video") << entry(QStringLiteral("/m/a.mp4"), true)
                           << QStringList({"Open in source monitor", "|", "Make a proxy", "|", "Remove from project"});
    QTest::newRow("video with a proxy") << proxied
                                        << QStringList({"Open in source monitor", "|", "Make a proxy",
                                                        "Forget the proxy", "|", "Remove from project"});
    QTest::newRow("still") << entry(QStringLiteral("/m/a.png"), true, true)
                           << QStringList({"Open in source monitor", "|", "Remove from project"});
    QTest::newRow("sound") << entry(QStringLiteral("/m/a.wav"), false)
                           << QStringList({"Open in source monitor", "|", "Remove from project"});
    // Has a picture like the video rows, yet gets no proxy entry because it is generated. Its
    // first entry opens the sequence itself and not the source monitor.
    QTest::newRow("sequence") << entry(QString(), true, false, QStringLiteral("sequence"))
                              << QStringList({"Open the sequence", "|", "Remove from project"});
}

void TstMediaLibrary::menus()
{
    QFETCH(Media, media);
    QFETCH(QStringList, texts);
    MediaLibrary library(nullptr);
    library.resize(400, 300);
    // Shown so that the list is laid out and its tiles have real positions to click on.
    library.show();
    Project p;
    const int id = p.addMedia(media);
    library.setProject(p);
    // Near the lower right corner, away from the single tile at the top left: no tile, no menu.
    QVERIFY(!library.itemMenu(QPoint(390, 280)));
    const QPoint at = library.list()->visualItemRect(library.list()->item(0)).center();
    std::unique_ptr<QMenu> menu(library.itemMenu(at));
    QVERIFY(menu);
    QCOMPARE(menuTexts(menu.get()), texts);
    QSignalSpy removal(&library, &MediaLibrary::removeRequested);
    // "Remove from project" stands last in every row, so the last action can be triggered without
    // looking for its text. The signal must carry the id of the tile under the point.
    menu->actions().last()->trigger();
    QCOMPARE(removal.last().at(0).toInt(), id);
}

// setProject() fills the list anew, so the current tile has to be found again by its media id.
void TstMediaLibrary::currentTileSurvivesARebuild()
{
    MediaLibrary library(nullptr);
    Project p;
    p.addMedia(entry(QStringLiteral("/m/a.mp4"), true));
    const int second = p.addMedia(entry(QStringLiteral("/m/b.mp4"), true));
    library.setProject(p);
    library.list()->setCurrentRow(1);
    Project more = p;
    more.addMedia(entry(QStringLiteral("/m/c.mp4"), true));
    library.setProject(more);
    QCOMPARE(library.list()->currentItem()->data(Qt::UserRole).toInt(), second);
    Project fewer = more;
    // Takes away the very film that is current. Nothing is current afterwards; the mark doesn't
    // slip to the tile that moves into its row.
    fewer.media.removeAt(1);
    library.setProject(fewer);
    QVERIFY(!library.list()->currentItem());
}

void TstMediaLibrary::cacheReportsRedrawTheirTiles()
{
    MediaCache cache;
    // A white picture, so its arrival shows as a jump in brightness against the dark base colour.
    cache.setDecoders({[](const QString &, qint64, QSize size) {
                           QImage image(size, QImage::Format_RGB32);
                           image.fill(Qt::white);
                           return image;
                       },
                       [](const QString &) { return std::vector<float>(); }});
    MediaLibrary library(&cache);
    Project p;
    p.addMedia(entry(QStringLiteral("/m/a.mp4"), true));
    // The same path a second time: the cache does one job and signals once, and both tiles have to
    // be redrawn from it.
    p.addMedia(entry(QStringLiteral("/m/a.mp4"), true));
    library.setProject(p);
    const auto centre = [&library](int row) {
        // Renders the icon as the list would and reads one pixel, halfway across and above the
        // middle.
        return library.list()->item(row)->icon().pixmap(128, 72).toImage().pixelColor(64, 20);
    };
    // Before the thumbnail arrives only the base colour shows.
    QVERIFY(centre(0).lightness() < 40);
    QSignalSpy updated(&cache, &MediaCache::updated);
    // The first turn of the event loop since setProject(), which is why the check above could
    // still find the tiles dark.
    QTRY_COMPARE(updated.size(), 1);
    QVERIFY(centre(0).lightness() > 200);
    QVERIFY(centre(1).lightness() > 200);
}

// An HDR file's notice in a narrow panel: shown whole on as many lines as it
// takes, the next one beside it, there until the user closes it.
void TstMediaLibrary::noticeStaysWholeUntilClosed()
{
    MediaLibrary library(nullptr);
    // Too narrow for the first text on one line, so it has to wrap.
    library.resize(220, 400);
    library.show();
    QVERIFY(QTest::qWaitForWindowExposed(&library));
    const QString first = QStringLiteral("a rather long name of a film.mov is HDR: SDR films show it mapped to SDR.");
    const QString second = QStringLiteral("night.mov is HDR: SDR films show it mapped to SDR.");
    library.showNotice(first);
    library.showNotice(second);
    // Lets the layout take in the new texts before they are measured.
    QCoreApplication::processEvents();
    const QStringList shown = [&library] {
        QStringList texts;
        for (const testsupport::ShownText &t : testsupport::shownTexts(&library))
            texts << t.text;
        return texts;
    }();
    // Both notices stand in one text, the older first, parted by a line break. The second doesn't
    // push out the first.
    QVERIFY2(shown.contains(first + QLatin1Char('\n') + second), qPrintable(shown.join(QLatin1Char('|'))));
    // No text in the panel may be shortened or clipped, however long the film's name.
    QVERIFY(testsupport::cutTexts(&library).isEmpty());
    auto *notice = library.findChild<QWidget *>(QStringLiteral("mediaNotice"));
    QVERIFY(notice && notice->isVisible());
    // The notice must wrap inside the panel and not stretch beyond its right edge.
    QVERIFY(notice->geometry().right() < library.width());
    auto *close = library.findChild<QToolButton *>(QStringLiteral("mediaNoticeClose"));
    QVERIFY(close);
    close->click();
    QVERIFY(!notice->isVisible());
    // Closing also clears the stored text and doesn't just hide it. That is why the notice shown
    // next stands alone and isn't joined to the two old ones.
    QVERIFY(library.notice().isEmpty());
    library.showNotice(second);
    QCOMPARE(library.notice(), second);
}

QTEST_MAIN(TstMediaLibrary)
#include "tst_medialibrary.moc"
