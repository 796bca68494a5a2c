/*
 * Loads every built-in studio from the resources and compares it with a table of what it should
 * hold. The table must name the same files in the same order as StudioLibrary::builtIns(), so a
 * studio added to only one of them fails while the rows are made. Each row is then loaded, its
 * people, screens, courts, desk and floor are checked, and it is drawn in software from its first
 * camera.
 */
#include "studio/graphics/studio3d/modelcache.h"
#include "studio/graphics/studio3d/software.h"
#include "studio/graphics/studio3d/studiolibrary.h"
#include "studio/graphics/studio3d/view.h"

#include <QResource>
#include <QTest>

class TestBuiltInStudios : public QObject
{
    Q_OBJECT

private slots:
    void studios_data();
    void studios();
};

void TestBuiltInStudios::studios_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("places");
    QTest::addColumn<int>("screens");
    QTest::addColumn<int>("courts");
    QTest::addColumn<bool>("desk");
    QTest::addColumn<bool>("packed");
    // What each row's words promise: people, screens, courts and a desk.
    const struct
    {
        const char *file;
        int places, screens, courts;
        bool desk;
    } rows[] = {{"JORV News Studio", 2, 1, 0, true},       {"JORV Talk Show Studio", 2, 1, 0, false},
                {"JORV Link Studio", 1, 1, 0, false},      {"JORV Morning Studio", 2, 1, 0, true},
                {"JORV Evening Studio", 1, 2, 0, true},    {"JORV Stage Studio", 1, 1, 0, false},
                {"JORV Info Wall Studio", 1, 3, 0, false}, {"JORV Sport Studio", 2, 1, 0, false},
                {"JORV Court Studio", 2, 1, 3, true},      {"JORV Match Studio", 2, 2, 0, true},
                {"JORV Game Arena", 2, 1, 0, false},       {"JORV Gaming Room", 1, 1, 0, false},
                {"JORV Podcast Room", 2, 1, 0, false},     {"JORV Home Room", 1, 1, 0, false},
                {"JORV Tech Room", 1, 2, 0, false}};
    // The sizes are compared first because the loop uses one index for both lists.
    QCOMPARE(int(std::size(rows)), int(StudioLibrary::builtIns().size()));
    for (int i = 0; i < int(std::size(rows)); ++i) {
        QCOMPARE(QString::fromLatin1(rows[i].file), QString::fromLatin1(StudioLibrary::builtIns()[i].file));
        const QString file = QString::fromLatin1(rows[i].file);
        // The last column is worked out from the name: two of the files are expected to be stored
        // with zlib compression, the others as they are.
        QTest::newRow(rows[i].file) << file << rows[i].places << rows[i].screens << rows[i].courts << rows[i].desk
                                    << (file == QLatin1String("JORV Sport Studio")
                                        || file == QLatin1String("JORV Stage Studio"));
    }
}

void TestBuiltInStudios::studios()
{
    QFETCH(QString, file);
    QFETCH(int, places);
    QFETCH(int, screens);
    QFETCH(int, courts);
    QFETCH(bool, desk);
    QFETCH(bool, packed);
    const QString path = QStringLiteral(":/studios/%1.glb").arg(file);
    const QResource resource(path);
    QVERIFY(resource.isValid());
    QCOMPARE(resource.compressionAlgorithm(), packed ? QResource::ZlibCompression : QResource::NoCompression);

    QString why;
    const auto model = Studio3D::loadModel(path, &why);
    // A failed load ends the row here with the reader's message, before the model is used.
    QVERIFY2(model, qPrintable(why));
    QVERIFY(!model->cameras.isEmpty());
    QCOMPARE(int(model->talents.size()), places);
    QCOMPARE(int(model->screens.size()), screens);
    QCOMPARE(int(model->courts.size()), courts);
    QCOMPARE(model->hasDesk, desk);
    QVERIFY(model->hasFloor);

    // Seen from its first camera the set fills the picture, and every place
    // for people is in view.
    const QSize size(320, 180);
    // The aspect 16:9 is that of the 320 x 180 picture; another value would stretch the set and
    // shift the places checked below.
    const Studio3D::View view = Studio3D::cameraView(*model, model->cameras.first().name, 1, 0.5, 0.5, 16.0 / 9.0);
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    std::vector<float> depth;
    Studio3D::renderSoftware(*model, view.viewProjection.constData(), size, {}, out, depth);
    const QRgb background = out.pixel(0, 0);
    int drawn = 0;
    // A pixel counts as drawn when it differs from this one dark colour. More than 28800 of the
    // 57600 pixels must do so.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            drawn += out.pixel(x, y) != qRgb(4, 6, 10);
    Q_UNUSED(background);
    QVERIFY2(drawn > size.width() * size.height() / 2, qPrintable(QString::number(drawn)));
    for (const Studio3D::Talent &t : model->talents) {
        // The point tested is one unit above the place, not the place on the floor itself.
        const QVector4D c = view.viewProjection * QVector4D(t.position + QVector3D(0, 1, 0), 1);
        // w must be checked before the division. A point behind the camera has a negative w, and
        // dividing by it could still give values between -1 and 1.
        QVERIFY(c.w() > 0);
        QVERIFY(std::abs(c.x() / c.w()) < 1 && std::abs(c.y() / c.w()) < 1);
    }
}

// Drawing into a QImage needs no window system, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestBuiltInStudios)
#include "tst_builtinstudios.moc"
