// The lines that tell what changed between two states of a project.
#include "editor/team/changes.h"

#include "editor/effects/transitioncatalogue.h"
#include "editor/model/project.h"
#include "tests/support/projectbuilder.h"

#include <QTest>

#include <functional>

using namespace editor;
using namespace testsupport;

namespace {

using Change = std::function<void(Project &)>;

struct Base
{
    Project p;
    int32_t media = 0;
    int32_t clip = 0;
    Base()
    {
        media = addFile(p, 1000);
        p.media.last().path = QStringLiteral("/media/shot.mp4");
        clip = put(p, media, V1, 100, 100);
    }
};

Clip &clipOf(Project &p, int32_t id)
{
    return *p.clip(id);
}

QStringList texts(const QList<ChangeLine> &lines)
{
    QStringList out;
    for (const ChangeLine &l : lines)
        out.append(l.text + QLatin1Char('@') + QString::number(l.frame));
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Change)

class TstDescribeChanges : public QObject
{
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
};

void TstDescribeChanges::lines_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("expected");
    const int clip = Base().clip;
    const int media = Base().media;
    QTest::newRow("equal projects") << Change([](Project &) {}) << QStringList();
    QTest::newRow("trimmed from 4 s to 3 s with the length")
        << Change([clip](Project &p) { clipOf(p, clip).length = 75; })
        << QStringList{QStringLiteral("Length: 00:00:08:00 → 00:00:07:00@-1"),
                       QStringLiteral("shot.mp4 (V1): trimmed (00:00:04:00 → 00:00:03:00)@100")};
    QTest::newRow("moved to another track at the same start")
        << Change([clip](Project &p) { clipOf(p, clip).track = V2; })
        << QStringList{QStringLiteral("shot.mp4 (V2): moved from 00:00:04:00@100")};
    QTest::newRow("moved and trimmed in one line")
        << Change([clip](Project &p) {
               clipOf(p, clip).start = 50;
               clipOf(p, clip).in = 10;
           })
        << QStringList{QStringLiteral("Length: 00:00:08:00 → 00:00:06:00@-1"),
                       QStringLiteral("shot.mp4 (V1): moved from 00:00:04:00, trimmed (00:00:04:00 → 00:00:04:00)@50")};
    QTest::newRow("half speed") << Change([clip](Project &p) { clipOf(p, clip).speed = 0.5; })
                                << QStringList{QStringLiteral("shot.mp4 (V1): speed 100% → 50%@100")};
    QTest::newRow("reversed") << Change([clip](Project &p) { clipOf(p, clip).reverse = true; })
                              << QStringList{QStringLiteral("shot.mp4 (V1): speed 100% → 100%@100")};
    // A clip holds the record its entry put on it; the line names the entry.
    for (const int at : {0, 5}) {
        const TransitionEntry entry = Transitions::catalogue().at(at);
        const QString shown = Transitions::shownName(entry);
        QTest::newRow(qPrintable(QStringLiteral("the transition %1").arg(entry.id)))
            << Change([clip, entry](Project &p) {
                   clipOf(p, clip).transition = entry.transition;
                   clipOf(p, clip).transition.length = 10;
               })
            << QStringList{QStringLiteral("shot.mp4 (V1): transition %1@100").arg(shown)};
    }
    QTest::newRow("switched off") << Change([clip](Project &p) { clipOf(p, clip).enabled = false; })
                                  << QStringList{QStringLiteral("shot.mp4 (V1): switched off@100")};
    QTest::newRow("only an effect") << Change([clip](Project &p) { clipOf(p, clip).label = 3; })
                                    << QStringList{QStringLiteral("shot.mp4 (V1): effects or settings changed@100")};
    QTest::newRow("removed at 100, added at 20 comes first")
        << Change([clip, media](Project &p) {
               p.clips.removeIf([clip](const Clip &c) { return c.id == clip; });
               put(p, media, V1, 20, 30);
           })
        << QStringList{QStringLiteral("Length: 00:00:08:00 → 00:00:02:00@-1"),
                       QStringLiteral("Added: shot.mp4 (V1) at 00:00:00:20@20"),
                       QStringLiteral("Removed: shot.mp4 (V1) from 00:00:04:00@100")};
    QTest::newRow("format, new file, tracks and markers around the clips")
        << Change([clip](Project &p) {
               p.fps = 50;
               p.size = QSize(1280, 720);
               const int32_t still = addStill(p);
               p.media.last().path = QStringLiteral("/media/logo.png");
               Media title;
               title.generator = QStringLiteral("title");
               p.addMedia(title);
               p.addTrack(0);
               p.addMarker(10, QStringLiteral("m"));
               clipOf(p, clip).enabled = false;
               Q_UNUSED(still);
           })
        << QStringList{QStringLiteral("Format: 1920×1080 25 fps → 1280×720 50 fps@-1"),
                       QStringLiteral("shot.mp4 (V1): switched off@100"), QStringLiteral("New file: logo.png@-1"),
                       QStringLiteral("Tracks: 4 → 5@-1"), QStringLiteral("Markers: 0 → 1@-1")};
}

void TstDescribeChanges::lines()
{
    QFETCH(Change, change);
    QFETCH(QStringList, expected);
    Base base;
    Project newer = base.p;
    change(newer);
    QCOMPARE(texts(describeChanges(base.p, newer)), expected);
}

QTEST_GUILESS_MAIN(TstDescribeChanges)
#include "tst_describechanges.moc"
