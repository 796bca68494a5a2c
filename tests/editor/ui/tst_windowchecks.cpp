// The window's checks: the low-disk warning, the update check of a copy
// installed with the studio, and the clip a tool acts on.
#include "windowfixture.h"

#include "editor/model/performance.h"
#include "editor/ui/timelinewidget.h"
#include "tests/support/projectbuilder.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace editor;
using namespace testsupport;

namespace {

// Puts the cache inside the test's own data folder, so the path in the warning is known and the
// real cache is not involved.
class FolderPerformance : public FixedPerformance
{
public:
    FolderPerformance(const PerformanceSettings &s, const QString &cache)
        : FixedPerformance(s),
          m_cache(cache)
    {
    }
    QString cacheFolder() const override { return m_cache; }

private:
    QString m_cache;
};

} // namespace

class TstWindowChecks : public QObject
{
    Q_OBJECT
private slots:
    void lowDiskSpace_data();
    void lowDiskSpace();
    void copyWithTheStudioSaysSo();
    void toolTarget();
};

void TstWindowChecks::lowDiskSpace_data()
{
    QTest::addColumn<int>("lowSpaceGb");
    QTest::addColumn<QString>("reported");
    // Every folder is low: only the cache is named.
    QTest::newRow("all low") << (1 << 30) << QStringLiteral("used for the cache");
    // Free space cannot be below a limit of zero, while the row above sets a limit of 1073741824
    // GB, far beyond a real disk yet still within an int.
    QTest::newRow("none low") << 0 << QString();
}

void TstWindowChecks::lowDiskSpace()
{
    QFETCH(int, lowSpaceGb);
    QFETCH(QString, reported);
    WindowFixture f;
    PerformanceSettings s;
    s.lowSpaceGb = lowSpaceGb;
    f.context->setPerformance(std::make_shared<FolderPerformance>(s, f.dir.subdir(QStringLiteral("cache"))));
    // With an export folder stored as well, more than one folder is low in the first row, which
    // gives the check below on naming only the cache something to rule out.
    f.w().settings().setValue(QStringLiteral("lastExportFolder"), f.dir.subdir(QStringLiteral("films")));
    f.w().warnLowDiskSpace();
    if (reported.isEmpty()) {
        QVERIFY(f.w().statusText().isEmpty());
        return;
    }
    const QString text = f.w().statusText();
    QVERIFY2(text.startsWith(QStringLiteral("Little room left on ")), qPrintable(text));
    QVERIFY2(text.contains(reported), qPrintable(text));
    // The warning shows the path with the platform's own separators, so the expected path is
    // converted before it is compared.
    QVERIFY(text.contains(QDir::toNativeSeparators(f.dir.filePath(QStringLiteral("cache")))));
    QVERIFY(!text.contains(QStringLiteral("exports")));
    QVERIFY(text.endsWith(QStringLiteral(" GB free")));
}

void TstWindowChecks::copyWithTheStudioSaysSo()
{
    WindowFixture f;
    const QString folder = f.dir.subdir(QStringLiteral("program"));
    QFile studio(folder + QStringLiteral("/Tremola"));
    QVERIFY(studio.open(QIODevice::WriteOnly));
    studio.write("#!/bin/sh\n");
    studio.close();
    // A newly written file normally has no execute permission on Unix, so it is added to let the
    // script stand for an installed program.
    QVERIFY(studio.setPermissions(studio.permissions() | QFileDevice::ExeOwner));
    f.w().setProgramFolder(folder);
    // The fixture takes answers from this list and gives Cancel once it is empty. The single
    // question is also recorded in f.asked, where its title and text are checked.
    f.answers = {QMessageBox::Ok};
    f.w().checkForUpdatesNow();
    QCOMPARE(f.asked.size(), 1);
    QCOMPARE(f.asked.first().title, QStringLiteral("Updates"));
    QCOMPARE(f.asked.first().text,
             QStringLiteral("This copy of JORV Editor came with JORV Tremola and is updated together with it."));
}

void TstWindowChecks::toolTarget()
{
    WindowFixture f;
    Project p;
    const int32_t m = addFile(p, 500);
    const int32_t picture = put(p, m, V1, 0, 50);
    const int32_t lower = put(p, m, A1, 0, 50);
    const int32_t upper = put(p, m, A2, 0, 50);
    const int32_t laterPicture = put(p, m, V2, 0, 50);
    f.w().commit(p, QStringLiteral("Place"));
    // All four clips cover frames 0 to 49, so it is the selection or the track that decides the
    // target, not the time. The later clip is named first here on purpose.
    f.w().timeline()->setSelection({laterPicture, picture});
    // Among selected picture clips the lowest id, whatever the set's order.
    QCOMPARE(f.w().toolTargetClip(0), picture);
    // A picture clip selected, sound asked for: the clip under the playhead
    // on the last sound track.
    QCOMPARE(f.w().toolTargetClip(1), upper);
    f.w().timeline()->setSelection({lower});
    // A selected sound clip comes before the playhead rule: the clip on A1 is returned although
    // the one on A2 is under the playhead too.
    QCOMPARE(f.w().toolTargetClip(1), lower);
    f.w().clearSelection();
    QVERIFY(f.w().timeline()->selection().isEmpty());
    // With nothing selected the picture side follows the playhead as well, and the last picture
    // track, V2, wins over V1.
    QCOMPARE(f.w().toolTargetClip(0), laterPicture);
}

QTEST_MAIN(TstWindowChecks)
#include "tst_windowchecks.moc"
