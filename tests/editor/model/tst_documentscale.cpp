// Reading a document stays linear in its size: resolving a body's references
// must not go through every media entry for each stored sequence, nor every
// bus for each track. Counted in lookup steps rather than timed.
#include "editor/model/document.h"
#include "tests/support/projectbuilder.h"

#include <QTest>

using namespace editor;

Q_DECLARE_METATYPE(editor::Project)

class TestDocumentScale : public QObject {
    Q_OBJECT
private slots:
    void readingIsLinear_data();
    void readingIsLinear();
};

namespace {

// Records a reader has to resolve references among: media, and per body its
// tracks, clips and buses.
qint64 recordCount(const Project& p)
{
    const auto body = [](const SequenceBody& b) { return b.tracks.size() + b.clips.size() + b.buses.size() + 1; };
    qint64 n = p.media.size() + body(p.openBody());
    for (const Sequence& s : p.sequences)
        n += body(s);
    return n;
}

} // namespace

void TestDocumentScale::readingIsLinear_data()
{
    QTest::addColumn<Project>("project");
    QTest::newRow("media x stored sequences") << testsupport::manySequencesProject(3000, 1000);
    QTest::newRow("tracks x buses") << testsupport::manyBusesProject(3000, 3000);
}

void TestDocumentScale::readingIsLinear()
{
    QFETCH(Project, project);
    const QByteArray bytes = project.writeDocument();
    Project back;
    QString error;
    DocumentReport report;
    QVERIFY2(readProjectDocument(bytes, back, error, &report), qPrintable(error));
    QCOMPARE(report.droppedTotal(), 0);
    QCOMPARE(back, project);
    // A linear reader takes a few steps per record; going through one list
    // for each entry of another takes hundreds of times more here.
    const qint64 records = recordCount(project);
    QVERIFY2(report.lookupSteps <= 8 * records,
             qPrintable(QStringLiteral("%1 lookup steps for %2 records").arg(report.lookupSteps).arg(records)));
}

QTEST_GUILESS_MAIN(TestDocumentScale)
#include "tst_documentscale.moc"
