// The repository's GLB fixtures, written by scripts/studio3d-fixtures.py, read
// back: each file's screens, places, cameras, courts, lights and triangles as
// its manifest gives them, and the fuzzer's damaged files refused cleanly.
#include "studio/graphics/studio3d/gltfreader.h"
#include "studio/graphics/studio3d/modelcache.h"
#include "tests/support/mediafixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Studio3D;

namespace {

// An absent key reads as an undefined value, whose array is empty, so a fact the manifest leaves
// out compares equal to an empty list.
QStringList strings(const QJsonValue &v)
{
    QStringList out;
    for (const QJsonValue &s : v.toArray())
        out.append(s.toString());
    return out;
}

} // namespace

class TestStudio3DFixtures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // QtTest runs this before any _data function, which is why the rows of fixturesReadAsMade
        // can come from the manifest read here.
        QVERIFY(m_dir.isValid());
        QVERIFY(testsupport::write3DFixtures(m_dir.path()));
        // The damaged files go into a sub-folder of their own, where damagedFilesEndCleanly looks
        // for them.
        QVERIFY(testsupport::write3DFixtures(m_dir.filePath(QStringLiteral("corpus")), true));
        QFile manifest(m_dir.filePath(QStringLiteral("manifest.json")));
        QVERIFY(manifest.open(QIODevice::ReadOnly));
        m_manifest = QJsonDocument::fromJson(manifest.readAll()).object();
        // A manifest that fails to parse gives an empty object and so no rows at all; the fixed
        // count catches that. It has to change together with the number of fixtures.
        QCOMPARE(m_manifest.size(), 9);
    }

    void fixturesReadAsMade_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString &name : m_manifest.keys())
            QTest::newRow(qPrintable(name)) << name;
    }
    void fixturesReadAsMade()
    {
        QFETCH(QString, name);
        const QJsonObject facts = m_manifest.value(name).toObject();
        QString why;
        const auto model = loadModel(m_dir.filePath(name + QStringLiteral(".glb")), &why);
        QVERIFY2(model, qPrintable(why));
        // Triangles on a screen are kept per screen and not in the model's own list, while the
        // manifest counts them together, so both are added up.
        size_t triangles = model->triangles.size();
        for (const auto &screen : model->screens)
            triangles += screen.size();
        QCOMPARE(qsizetype(triangles), qsizetype(facts.value("triangles").toInt()));
        QCOMPARE(model->screenNames(), strings(facts.value("screens")));
        QCOMPARE(model->talents.size(), qsizetype(facts.value("places").toInt()));
        QCOMPARE(model->courts, strings(facts.value("courts")));
        QCOMPARE(model->lights.size(), qsizetype(facts.value("lights").toInt()));
        // A model without cameras of its own is given one.
        QCOMPARE(model->cameras.size(), qsizetype(std::max(1, facts.value("cameras").toInt())));
    }

    // A loop is refused; claimed sizes beyond the data are held to the data.
    void damagedFilesEndCleanly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        QTest::newRow("node cycle") << "cycle" << true;
        QTest::newRow("count 2^31") << "count2g" << false;
        QTest::newRow("chunk length 0xFFFFFFF8") << "chunklength" << false;
    }
    void damagedFilesEndCleanly()
    {
        QFETCH(QString, name);
        QFETCH(bool, refused);
        QString why;
        const auto model = read(m_dir.filePath(QStringLiteral("corpus/%1.glb").arg(name)), &why);
        // Model and reason exclude each other: a refusal gives no model and a reason, an accepted
        // file gives a model and leaves the reason empty.
        QCOMPARE(!model, refused);
        QCOMPARE(!why.isEmpty(), refused);
        // However many elements the file claims, no more than two triangles may come out.
        if (model)
            QVERIFY(model->triangles.size() <= 2);
    }

private:
    QTemporaryDir m_dir;
    QJsonObject m_manifest;
};

QTEST_GUILESS_MAIN(TestStudio3DFixtures)
#include "tst_studio3dfixtures.moc"
