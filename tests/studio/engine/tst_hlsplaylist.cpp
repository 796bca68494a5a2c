// Live HLS playlist versions as the muxer writes them, against the versions
// published: tags kept, the discontinuity sequence raised as discontinuities
// leave the front.
#include "studio/engine/hlsplaylist.h"

#include <QTest>

namespace {

// A playlist from a short form: "ms=N" and "ds=N" give the sequences, "H" a
// discontinuity among the header's tags (where the muxer puts the one a
// stream starts with), "D" one before the next segment, "end" the end tag,
// any other word a segment of that name.
QByteArray playlist(const QString &form)
{
    QByteArray head = "#EXTM3U\n#EXT-X-VERSION:6\n#EXT-X-TARGETDURATION:2\n";
    QByteArray body;
    for (const QString &word : form.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (word.startsWith(QLatin1String("ms=")))
            head += "#EXT-X-MEDIA-SEQUENCE:" + word.mid(3).toLatin1() + '\n';
        else if (word.startsWith(QLatin1String("ds=")))
            head += "#EXT-X-DISCONTINUITY-SEQUENCE:" + word.mid(3).toLatin1() + '\n';
        else if (word == QLatin1String("H"))
            head += "#EXT-X-DISCONTINUITY\n";
        else if (word == QLatin1String("D"))
            body += "#EXT-X-DISCONTINUITY\n";
        else if (word == QLatin1String("end"))
            body += "#EXT-X-ENDLIST\n";
        else
            body += "#EXTINF:2.000000,\n" + word.toLatin1() + ".ts\n";
    }
    return head + "#EXT-X-INDEPENDENT-SEGMENTS\n" + body;
}

} // namespace

class TestHlsPlaylist : public QObject
{
    Q_OBJECT
private slots:
    void versions_data();
    void versions();
};

// Each step is one version: "written => published", or just "written" when
// it is published as written; "= list" is the list published before, which
// the versions carry on.
void TestHlsPlaylist::versions_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("a new file's list is published as written")
        << QStringList{"ms=0 a0", "ms=0 a0 a1", "ms=0 a0 a1 a2 end"};
    QTest::newRow("a stream's list counts discontinuities from its sequence")
        << QStringList{"ms=100 H s100 => ms=100 ds=100 D s100",
                       "ms=100 H s100 s101 s102 s103 s104 s105 => ms=100 ds=100 D s100 s101 s102 s103 s104 s105",
                       "ms=101 s101 s102 s103 s104 s105 s106 => ms=101 ds=101 s101 s102 s103 s104 s105 s106",
                       "ms=102 s102 s103 s104 s105 s106 s107 end => ms=102 ds=101 s102 s103 s104 s105 s106 s107 end"};
    // The muxer reads the sequence tag back as a discontinuity of the first
    // segment; a published segment keeps the tags it had.
    QTest::newRow("a carried-on list keeps its segments as published")
        << QStringList{"= ms=3 ds=1 a3 a4 D b5 end",
                       "ms=3 D a3 a4 D b5 D c6 => ms=3 ds=1 a3 a4 D b5 D c6",
                       "ms=5 D b5 D c6 c7 => ms=5 ds=1 D b5 D c6 c7",
                       "ms=6 D c6 c7 c8 => ms=6 ds=2 D c6 c7 c8",
                       "ms=7 c7 c8 c9 => ms=7 ds=3 c7 c8 c9",
                       "ms=8 c8 c9 c10 => ms=8 ds=3 c8 c9 c10"};
    QTest::newRow("discontinuities leaving together")
        << QStringList{"= ms=0 D a0 D a1 a2 end", "ms=0 D a0 D a1 a2 D b3 => ms=0 D a0 D a1 a2 D b3",
                       "ms=2 a2 D b3 b4 => ms=2 ds=2 a2 D b3 b4"};
    QTest::newRow("a list left without segments")
        << QStringList{"ms=100 H s100 => ms=100 ds=100 D s100", "ms=101 => ms=101 ds=101",
                       "ms=101 s101 => ms=101 ds=101 s101"};
}

void TestHlsPlaylist::versions()
{
    QFETCH(QStringList, steps);
    HlsPlaylist list;
    for (const QString &step : steps) {
        if (step.startsWith(QLatin1String("= "))) {
            list.carryOn(playlist(step.mid(2)));
            continue;
        }
        const QStringList parts = step.split(QStringLiteral(" => "));
        const QByteArray written = playlist(parts.first());
        QCOMPARE(QString::fromLatin1(list.continued(written)), QString::fromLatin1(playlist(parts.last())));
    }
}

QTEST_GUILESS_MAIN(TestHlsPlaylist)
#include "tst_hlsplaylist.moc"
