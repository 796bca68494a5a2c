/*
 * Runs the glTF reader on files made by GltfFixture, from a plain cube to broken and hostile
 * input. Most tests change the fixture's JSON or bytes, write the result into a temporary model
 * folder and read it from there; the accessor test hands its data to the reader's functions
 * directly. initTestCase must run first, as it makes that folder and the files the fixtures point
 * to, some of them on purpose outside it. A read ends either in a model with the message left
 * alone, or in no model and a message.
 */
#include "studio/graphics/studio3d/gltfreader.h"

#include "gltffixture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace Studio3D;

namespace {

// Overwrites one key of an entry that already exists, mostly to put in values the fixture's own
// methods would not write. Entry and list are copies, so both are stored back; without the last
// insert the fixture would stay as it was.
void setField(GltfFixture &f, const QString &list, int index, const QString &key, const QJsonValue &value)
{
    QJsonArray a = f.json.value(list).toArray();
    QJsonObject o = a.at(index).toObject();
    o.insert(key, value);
    a[index] = o;
    f.json.insert(list, a);
}

QByteArray pngBytes(const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Compares by distance, so rounding in the matrices does not matter. A failure here marks the test
// as failed but returns only from this helper; the caller runs on.
void fuzzyVec(const QVector3D &a, const QVector3D &b)
{
    QVERIFY2((a - b).length() < 1e-4f,
             qPrintable(QStringLiteral("(%1,%2,%3) != (%4,%5,%6)")
                            .arg(a.x())
                            .arg(a.y())
                            .arg(a.z())
                            .arg(b.x())
                            .arg(b.y())
                            .arg(b.z())));
}

} // namespace

// All tests share one temporary folder. The files a fixture may use lie in its "model" folder, and
// those it must not reach lie one level above.
class TestGltfReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void nodeNamesGiveRoles_data();
    void nodeNamesGiveRoles();
    void cubeIsReadInWorldSpace();
    void twoNodeSceneGivesRoles();
    void accessorsReadOnlyTheirData();
    void texturesAreBoundedAndSafe();
    void filesAreReadOrRefused_data();
    void filesAreReadOrRefused();
    void damagedFilesEndCleanly();

private:
    QString write(const QString &name, const QByteArray &bytes);
    // The folder is deleted with everything in it when the test object goes.
    QTemporaryDir m_dir;
    QString m_model; // the folder the tested files live in
};

// Returns the path so that a call can stand inside read(). An existing file is cut to nothing
// first, so a shorter version leaves no old bytes at its end. A failed write stops the whole run,
// as the reader would otherwise be tested on the wrong file.
QString TestGltfReader::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_model + u'/' + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Qt Test calls this once before the other slots and their rows. The files outside the model
// folder hold good data, so a uri that leads to them fails because of where it points and not
// because nothing is there.
void TestGltfReader::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_model = m_dir.filePath("model");
    // "sub" also serves as the folder that a buffer or a picture wrongly names as its file.
    QVERIFY(QDir().mkpath(m_model + "/sub"));
    const QByteArray cubeBin = GltfFixture::cube().bin;
    write("cube.bin", cubeBin);
    // The space in the name is what the uri "cube%20data.bin" must decode to.
    write("cube data.bin", cubeBin);
    QFile outside(m_dir.filePath("outside.bin"));
    QVERIFY(outside.open(QIODevice::WriteOnly));
    outside.write(cubeBin);
    outside.close();
    // The link has a plain name inside the folder, so only following it shows that its target is
    // outside.
    QVERIFY(QFile::link(m_dir.filePath("outside.bin"), m_model + "/link.bin"));
    QFile outsidePicture(m_dir.filePath("outside.png"));
    QVERIFY(outsidePicture.open(QIODevice::WriteOnly));
    outsidePicture.write(pngBytes(QSize(2, 2), Qt::green));
}

void TestGltfReader::nodeNamesGiveRoles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("roles");
    // Roles are bits in one number, so a node can have several at once.
    const int desk = int(NodeRole::Desk);
    QTest::newRow("plain") << "Wall" << 0;
    QTest::newRow("Desk prefix without JORV_") << "Desktop screen" << desk;
    // A hidden desk is still a desk: both bits are set.
    QTest::newRow("hidden desk") << "JORV_Desk_Hidden_2" << (desk | int(NodeRole::DeskHidden));
    QTest::newRow("lower-case screen") << "jorv_screen_1" << int(NodeRole::Screen);
    QTest::newRow("talent") << "JORV_Talent_10" << int(NodeRole::Talent);
    QTest::newRow("court") << "jorv_court_tennis" << int(NodeRole::Court);
    QTest::newRow("court needs its underscore") << "JORV_Courtyard" << 0;
    QTest::newRow("prefix only at the start") << "My JORV_Screen_1" << 0;
}

void TestGltfReader::nodeNamesGiveRoles()
{
    QFETCH(QString, name);
    QFETCH(int, roles);
    QCOMPARE(int(nodeRoles(name)), roles);
    // Unlike the JORV_ names, the baked prefix counts only in lower case.
    QVERIFY(isBakedName("baked_wall"));
    QVERIFY(!isBakedName("Baked_wall"));
}

void TestGltfReader::cubeIsReadInWorldSpace()
{
    // The preset text shows that a successful read does not touch the message.
    QString why = "untouched";
    const auto model = read(write("cube.glb", GltfFixture::cube().glb()), &why);
    QVERIFY(model);
    QCOMPARE(why, QString("untouched"));
    QCOMPARE(model->triangles.size(), size_t(12));
    QCOMPARE(model->partNames, QStringList{"Cube"});
    fuzzyVec(model->boundsMin, QVector3D(-0.5f, -0.5f, -0.5f));
    fuzzyVec(model->boundsMax, QVector3D(0.5f, 0.5f, 0.5f));
    // The fixed direction from which the expected shade of each triangle is worked out below.
    const QVector3D d = QVector3D(0.35f, 1.0f, 0.45f).normalized();
    for (const Triangle &t : model->triangles) {
        QCOMPARE(t.part, 0);
        QCOMPARE(t.material, 0);
        const QVector3D centre = (t.position[0] + t.position[1] + t.position[2]) / 3.0f;
        for (const QVector3D &n : t.normal) {
            // No normals in the file: every corner has the outward face normal.
            QVERIFY(std::abs(n.length() - 1.0f) < 1e-5f);
            // Each face lies half a unit from the origin, so an outward normal gives 0.5 here and
            // an inward one -0.5.
            QVERIFY(QVector3D::dotProduct(n, centre) > 0.1f);
        }
        // Without texture coordinates in the file, corners get (0, 0).
        QCOMPARE(t.uv[0], QVector2D());
        // The shade runs from 0.45 to 1 and is the same for opposite faces, because the sign is
        // dropped. For the top, the product is about 0.869 and the shade about 0.928.
        QVERIFY(std::abs(t.shade - (std::abs(QVector3D::dotProduct(t.normal[0], d)) * 0.55f + 0.45f)) < 1e-5f);
    }
    // Unlit: the base colour became light, the emissive factor is not used.
    QCOMPARE(model->materials.size(), 1);
    const Material &m = model->materials.first();
    // The file's base colour is (1, 0, 0, 0.5). Its red moves to the emissive colour, and only the
    // alpha of 0.5 stays here.
    QCOMPARE(m.baseColor, (std::array<float, 4>{0.0f, 0.0f, 0.0f, 0.5f}));
    QCOMPARE(m.emissive, (std::array<float, 3>{1.0f, 0.0f, 0.0f}));
    QVERIFY(!m.baked);
    // No camera in the file: one in front of the set looking at its centre.
    QCOMPARE(model->cameras.size(), 1);
    const Camera &camera = model->cameras.first();
    QCOMPARE(camera.name, QString("Camera"));
    fuzzyVec(camera.world.map(QVector3D()), QVector3D(0.0f, 0.3f, 2.9f));
    // A camera looks along its own -Z axis. From (0, 0.3, 2.9) the way to the centre is (0, -0.3,
    // -2.9).
    fuzzyVec(camera.world.mapVector(QVector3D(0, 0, -1)).normalized(), QVector3D(0.0f, -0.3f, -2.9f).normalized());
    // The cube's bottom is the largest level area that is lowest.
    QVERIFY(model->hasFloor);
    QCOMPARE(model->floorY, -0.5f);
}

// One scene with a node for each role, to check how transforms pass from parent to child and how
// names, cameras and lights come out. The expected values follow from the order in which the nodes
// are listed.
void TestGltfReader::twoNodeSceneGivesRoles()
{
    GltfFixture f = GltfFixture::cube();
    const int tri = f.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", 3);
    // Without indices the three vertices are used in order, which makes one triangle.
    const int quad = f.mesh(QJsonObject{{"POSITION", tri}});
    const double h = std::sqrt(0.5);
    const QJsonArray turnY{0.0, h, 0.0, h}; // 90 degrees about +Y
    // The angle is in radians, and the aspect is left out so that the reader has to supply one.
    f.append("cameras", QJsonObject{{"type", "perspective"}, {"perspective", QJsonObject{{"yfov", 0.5}}}});
    f.json.insert("extensions",
                  QJsonObject{{"KHR_lights_punctual",
                               QJsonObject{{"lights",
                                            QJsonArray{QJsonObject{{"type", "spot"},
                                                                   {"color", QJsonArray{1.0, 0.5, 0.0}},
                                                                   {"intensity", 2.0}},
                                                       QJsonObject{{"type", "Spot"}}}}}}});
    const int screen = f.node({{"name", "JORV_Screen_3"},
                               {"mesh", quad},
                               {"rotation", turnY},
                               {"scale", QJsonArray{2.0, 2.0, 2.0}},
                               {"translation", QJsonArray{9.0, 9.0}}});
    const int talent10 = f.node({{"name", "JORV_Talent_10"}, {"translation", QJsonArray{0.0, 0.0, 3.0}}});
    // The screen and the talent hang under the desk, so they move with it, and the screen also
    // counts as part of the desk.
    const int desk = f.node({{"name", "JORV_Desk"},
                             {"translation", QJsonArray{1.0, 0.0, 0.0}},
                             {"children", QJsonArray{screen, talent10}}});
    // The cube's mesh 0 is used by four of these nodes. The fixture's own "Cube" node is not
    // listed, so it is not shown.
    const QJsonArray roots{desk,
                           f.node({{"name", "Wall"}, {"mesh", 0}}),
                           f.node({{"name", "Wall"}, {"mesh", 0}}),
                           f.node({{"name", "JORV_Talent_2"}, {"mesh", 0}, {"rotation", turnY}}),
                           f.node({{"camera", 0}}),
                           f.node({{"name", "Wide"}, {"camera", 5}}),
                           f.node({{"camera", 0}}),
                           f.node({{"name", "Key"},
                                   {"extensions", QJsonObject{{"KHR_lights_punctual", QJsonObject{{"light", 0}}}}}}),
                           f.node({{"extensions", QJsonObject{{"KHR_lights_punctual", QJsonObject{{"light", 1}}}}}}),
                           f.node({{"name", "jorv_court_tennis"},
                                   {"mesh", 0},
                                   {"matrix", QJsonArray{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 5, 0, 1}},
                                   {"translation", QJsonArray{7.0, 7.0, 7.0}}}),
                           f.node({{"name", "JORV_Desk_Hidden_2"}})};
    f.roots(roots);
    const auto model = read(write("scene.glb", f.glb()), nullptr);
    QVERIFY(model);

    QCOMPARE(model->screens.keys(), QStringList{"JORV_Screen_3"});
    const std::vector<Triangle> &shown = model->screens.value("JORV_Screen_3");
    QCOMPARE(shown.size(), size_t(1));
    // A screen's triangles are kept apart from the set: they have no part and are missing from the
    // triangle total below.
    QCOMPARE(shown[0].part, -1);
    QVERIFY(shown[0].desk);
    // Desk translation, then the screen's turn and scale; its 2-element
    // translation is passed over.
    fuzzyVec(shown[0].position[0], QVector3D(1, 0, 0));
    // The second corner (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 0, -2) and moved by the
    // desk to (1, 0, -2).
    fuzzyVec(shown[0].position[1], QVector3D(1, 0, -2));
    fuzzyVec(shown[0].position[2], QVector3D(1, 2, 0));
    QVERIFY(model->hasDesk);
    // One node marked as hidden is enough to hide the desk, although "JORV_Desk" itself has no
    // such mark.
    QVERIFY(!model->deskShown);
    QCOMPARE(model->deskScreens, QSet<QString>{"JORV_Screen_3"});
    // The only mesh under the desk is a screen, which is listed by name in deskScreens instead.
    QVERIFY(model->deskParts.isEmpty());

    // The two nodes named "Wall" share one part, so there are three names for four cubes.
    QCOMPARE(model->partNames, (QStringList{"Wall", "JORV_Talent_2", "jorv_court_tennis"}));
    QCOMPARE(model->courts, QStringList{"jorv_court_tennis"});
    // Four cubes of 12 triangles each, in the order of the nodes: triangles 0 and 12 begin the
    // walls, 24 the talent and 36 the court.
    QCOMPARE(model->triangles.size(), size_t(48));
    QCOMPARE(model->triangles[0].part, 0);
    QCOMPARE(model->triangles[12].part, 0);
    QCOMPARE(model->triangles[24].part, 1);
    // The court's first corner has y = -0.5. Its matrix lifts it by 5, which gives the 4.5
    // expected next; the translation would have given 6.5.
    QCOMPARE(model->triangles[36].part, 2);
    // "matrix" wins over "translation".
    QCOMPARE(model->triangles[36].position[0].y(), 4.5f);

    QCOMPARE(model->talents.size(), 2);
    // Talents come in the order the tree is walked, not by their number: 10 is a child of the
    // first root.
    QCOMPARE(model->talents[0].name, QString("JORV_Talent_10"));
    // The desk's (1, 0, 0) plus the talent's own (0, 0, 3).
    fuzzyVec(model->talents[0].position, QVector3D(1, 0, 3));
    QCOMPARE(model->talents[0].yaw, 0.0);
    QCOMPARE(model->talents[1].name, QString("JORV_Talent_2"));
    QVERIFY(std::abs(model->talents[1].yaw - 90.0) < 1e-4);

    QCOMPARE(model->cameras.size(), 3);
    // A camera without a name is numbered by its place among all cameras, so the named "Wide" uses
    // up number 2.
    QCOMPARE(model->cameras[0].name, QString("Camera 1"));
    // The model holds degrees: 0.5 radians are 28.6479.
    QVERIFY(std::abs(model->cameras[0].fovY - 28.6479f) < 1e-3f);
    QCOMPARE(model->cameras[1].name, QString("Wide"));
    // "Wide" points to camera 5, which the file does not have. The node still gives a camera, with
    // an angle of 0.7 radians and an aspect of 16:9.
    QVERIFY(std::abs(model->cameras[1].fovY - 40.107f) < 1e-3f);
    QCOMPARE(model->cameras[1].aspect, 16.0f / 9.0f);
    QCOMPARE(model->cameras[2].name, QString("Camera 3"));

    QCOMPARE(model->lights.size(), 2);
    QCOMPARE(model->lights[0].type, LightType::Spot);
    // The colour is multiplied by the intensity: (1, 0.5, 0) times 2.
    fuzzyVec(model->lights[0].color, QVector3D(2, 1, 0));
    fuzzyVec(model->lights[0].direction, QVector3D(0, 0, -1));
    // The file gives no cone angles, so glTF's defaults apply: 0 for the inner one and a quarter
    // of pi for the outer one.
    QCOMPARE(model->lights[0].cosInner, 1.0f);
    QVERIFY(std::abs(model->lights[0].cosOuter - float(std::cos(0.7853981633974483))) < 1e-6f);
    // "Spot" with a capital is not a known type, and the light comes out as a point light.
    QCOMPARE(model->lights[1].type, LightType::Point);
    QCOMPARE(model->lights[1].cosOuter, 0.7f);
}

// Reads accessors whose claims go beyond their data. What is there comes back, and an accessor
// that points nowhere gives an empty list instead of an error.
void TestGltfReader::accessorsReadOnlyTheirData()
{
    GltfFixture f;
    // The length is given because the zero byte in the middle would otherwise end the text.
    const int bytesView = f.view(QByteArray("\xff\x00\x80", 3));
    const int norm = f.accessor(bytesView, 5121, 3, "SCALAR", QJsonObject{{"normalized", true}});
    const int plain = f.accessor(bytesView, 5121, 3, "SCALAR");
    // Claims 2^31 values over a view of 3 bytes; just the 3 real ones may come back, and no memory
    // may be set aside for the rest.
    const int claimed = f.accessor(bytesView, 5121, 2147483648.0, "SCALAR");
    // 1e300 fits no integer type, so the offset has to be checked before it is converted.
    const int farOffset = f.accessor(bytesView, 5121, 1, "SCALAR", QJsonObject{{"byteOffset", 1e300}});
    const int noView = f.append("accessors", QJsonObject{{"count", 1e9}, {"type", "MAT4"}, {"componentType", 5126}});
    const int vec2 = f.floats({1, 2, 3, 4}, "VEC2", 2);
    // view() leaves a stride of 0 out, so it is written in afterwards. It must be read as tightly
    // packed, not as a step of zero bytes.
    setField(f, "bufferViews", f.json.value("bufferViews").toArray().size() - 1, "byteStride", 0);
    // The last 16 bytes are the floats 1, 2, 3 and 4. A stride of 8 takes every second one, which
    // gives 1 and 3.
    const int strided = f.accessor(f.view(f.bin.right(16), 8), 5126, 2, "SCALAR");
    GltfSource source;
    source.json = f.json;
    source.bin = f.bin;

    int c = 0;
    QCOMPARE(readAccessor(source, norm, &c), (std::vector<float>{1.0f, 0.0f, 128.0f / 255.0f}));
    QCOMPARE(c, 1);
    QCOMPARE(readAccessor(source, plain, nullptr), (std::vector<float>{255.0f, 0.0f, 128.0f}));
    QCOMPARE(readAccessor(source, claimed, nullptr).size(), size_t(3));
    QVERIFY(readAccessor(source, farOffset, nullptr).empty());
    QVERIFY(readAccessor(source, noView, &c).empty());
    // The number of components comes from the type, 4 x 4 for MAT4, and is reported even though no
    // data was found.
    QCOMPARE(c, 16);
    QCOMPARE(readAccessor(source, vec2, &c), (std::vector<float>{1, 2, 3, 4}));
    QCOMPARE(c, 2);
    QCOMPARE(readAccessor(source, strided, nullptr), (std::vector<float>{1, 3}));
    QVERIFY(readAccessor(source, 99, nullptr).empty());
    QVERIFY(readAccessor(source, -1, nullptr).empty());
    QVERIFY(bufferViewData(source, 1000).isEmpty());
}

// Pictures from a buffer view, from a file and from places that must be refused, all in one model.
// A picture that cannot be used must not stop the model from loading.
void TestGltfReader::texturesAreBoundedAndSafe()
{
    GltfFixture f = GltfFixture::cube();
    // Wider than the 4096 pixels that the reader is expected to keep.
    write("wide.png", pngBytes(QSize(5000, 8), Qt::blue));
    f.append("images", QJsonObject{{"bufferView", f.view(pngBytes(QSize(2, 2), Qt::red))}});
    f.append("images", QJsonObject{{"uri", "wide.png"}});
    f.append("images", QJsonObject{{"uri", "../outside.png"}});
    f.append("images", QJsonObject{{"uri", "missing.png"}});
    f.append("images", QJsonObject{{"uri", "sub"}});
    // Textures 0 to 4 use the image with their own number; texture 5 names image 7, which does not
    // exist.
    for (int source : {0, 1, 2, 3, 4, 7})
        f.append("textures", QJsonObject{{"source", source}});
    setField(f, "materials", 0, "normalTexture", QJsonObject{{"index", 9}, {"scale", 0.5}});
    // Taken before the read, as the limit holds for the whole process and a change would last
    // beyond it.
    const int allocationLimit = QImageReader::allocationLimit();
    const auto model = read(write("textured.glb", f.glb()), nullptr);
    QVERIFY(model);
    // Pictures decode under Qt's own allocation limit, never a raised or removed one.
    QVERIFY(allocationLimit > 0);
    QCOMPARE(QImageReader::allocationLimit(), allocationLimit);
    // A failed picture keeps its place as a null image, so the indices in the materials still fit.
    QCOMPARE(model->textures.size(), 6);
    QCOMPARE(model->textures[0].size(), QSize(2, 2));
    QCOMPARE(model->textures[0].format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(model->textures[0].pixel(1, 1), qRgb(255, 0, 0));
    QCOMPARE(model->textures[1].width(), 4096);
    QCOMPARE(model->textures[1].format(), QImage::Format_ARGB32_Premultiplied);
    // In order: a file outside the folder, a missing one, a folder, and an image number that does
    // not exist.
    for (int i = 2; i < 6; ++i)
        QVERIFY2(model->textures[i].isNull(), qPrintable(QString::number(i)));
    // The index is passed on as the file has it, although there are just six textures. Code that
    // looks up a texture by it has to check the range.
    QCOMPARE(model->materials[0].normalTexture, 9);
    QCOMPARE(model->materials[0].normalScale, 0.5f);
}

// Each row holds a file name, its bytes, the expected message and the number of triangles. An
// empty message means that the file must load; the triangle count is compared only then.
void TestGltfReader::filesAreReadOrRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("triangles");

    const QString notGltf = "This is not a glTF file.";
    const QString nothing = "The file has no surfaces to show.";
    const QString loops = "The node tree of the file loops or is too deep.";
    const QString tooLarge = "The file is too large to show.";
    const GltfFixture cube = GltfFixture::cube();

    QTest::newRow("GLB") << "a.glb" << cube.glb() << QString() << 12;
    // Chunks are found by type and not by position, and one of an unknown type is stepped over by
    // its length.
    QTest::newRow("BIN first, other chunk between")
        << "b.glb"
        << GltfFixture::container(cube.binChunk() + GltfFixture::chunk(0x58585858, "skip", 0) + cube.jsonChunk())
        << QString() << 12;
    // The extra chunk follows the two real ones. Adding its 8-byte head to 0xFFFFFFF8 in 32 bits
    // gives 0, so a reader that counted this way would stay on the same spot.
    QByteArray huge = cube.glb();
    huge.append(QByteArray("\xf8\xff\xff\xffXXXX12345678", 16));
    QTest::newRow("chunk length 0xFFFFFFF8") << "c.glb" << huge << QString() << 12;
    // In a GLB the BIN chunk is used even when the buffer names a file, here one that does not
    // exist.
    QJsonObject named = cube.json;
    named.insert("buffers", QJsonArray{QJsonObject{{"uri", "missing.bin"}, {"byteLength", cube.bin.size()}}});
    QTest::newRow("GLB buffer with uri reads the BIN chunk")
        << "c2.glb"
        << GltfFixture::container(GltfFixture::chunk(GltfFixture::kJson, QJsonDocument(named).toJson(), ' ')
                                  + cube.binChunk())
        << QString() << 12;
    // Just the 12-byte head, which itself claims 16 bytes (octal 20).
    QTest::newRow("glTF under 20 bytes") << "d.glb" << QByteArray("glTF\2\0\0\0\20\0\0\0", 12) << notGltf << 0;
    QTest::newRow("GLB without JSON") << "e.glb" << GltfFixture::container(cube.binChunk()) << notGltf << 0;
    QTest::newRow("broken JSON") << "f.gltf" << QByteArray("{\"asset\": {") << notGltf << 0;
    QTest::newRow("empty object") << "g.gltf" << QByteArray("{}") << notGltf << 0;
    QTest::newRow("array") << "h.gltf" << QByteArray("[1, 2]") << notGltf << 0;

    QTest::newRow("external buffer") << "i.gltf" << cube.gltf("cube.bin") << QString() << 12;
    QTest::newRow("percent-encoded uri") << "j.gltf" << cube.gltf("cube%20data.bin") << QString() << 12;
    // In this row and the next ones the uri leads to something that exists but may not be used.
    // The buffer then stays empty, and the read ends with the message for a file without surfaces.
    QTest::newRow("uri above the folder") << "k.gltf" << cube.gltf("../outside.bin") << nothing << 0;
    QTest::newRow("encoded uri above the folder") << "l.gltf" << cube.gltf("%2E%2E%2Foutside.bin") << nothing << 0;
    QTest::newRow("absolute uri") << "m.gltf" << cube.gltf(m_dir.filePath("outside.bin")) << nothing << 0;
    QTest::newRow("link out of the folder") << "n.gltf" << cube.gltf("link.bin") << nothing << 0;
    QTest::newRow("uri of a folder") << "o.gltf" << cube.gltf("sub") << nothing << 0;
    QTest::newRow("data uri") << "p.gltf" << cube.gltf("data:application/octet-stream;base64,AAAA") << nothing << 0;

    GltfFixture f = cube;
    // Both counts are far too high, but the views end after 8 positions and 36 indices, so the
    // cube comes out whole.
    setField(f, "accessors", 0, "count", 2147483648.0);
    setField(f, "accessors", 1, "count", 2147483648.0);
    QTest::newRow("count 2^31") << "q.glb" << f.glb() << QString() << 12;
    f = cube;
    // View 0 holds the positions, without which no triangle can be made.
    setField(f, "bufferViews", 0, "byteOffset", 1e300);
    QTest::newRow("huge view offset") << "r.glb" << f.glb() << nothing << 0;
    f = cube;
    setField(f, "accessors", 0, "byteOffset", -8);
    QTest::newRow("negative accessor offset") << "s.glb" << f.glb() << nothing << 0;
    f = cube;
    // Mesh 1 uses a missing accessor, node B a missing mesh, and root 77 is a missing node. Mesh 2
    // is sound, so node C alone gives the 12 triangles.
    f.mesh(QJsonObject{{"POSITION", 99}});
    f.mesh(QJsonObject{{"POSITION", 0}}, 1);
    f.roots(QJsonArray{f.node({{"name", "A"}, {"mesh", 1}}), f.node({{"name", "B"}, {"mesh", 42}}),
                       f.node({{"name", "C"}, {"mesh", 2}}), 77});
    QTest::newRow("bad indices drop only their users") << "t.glb" << f.glb() << QString() << 12;
    f = cube;
    // The eleven indices give the triangles 0 1 2, 0 100 2 and 3 4 5, with 6 and 7 left over. The
    // second is dropped because there are only 8 vertices, and the pair makes no triangle.
    f.mesh(QJsonObject{{"POSITION", 0}}, f.indices({0, 1, 2, 0, 100, 2, 3, 4, 5, 6, 7}));
    f.roots(QJsonArray{f.node({{"name", "A"}, {"mesh", 1}})});
    QTest::newRow("index beyond the vertices, trailing pair") << "u.glb" << f.glb() << QString() << 2;
    f = cube;
    f.roots(QJsonArray{f.node({{"name", "Empty"}})});
    QTest::newRow("no surfaces") << "v.glb" << f.glb() << nothing << 0;

    f = cube;
    const int a = f.node({{"name", "A"}, {"mesh", 0}});
    const int b = f.node({{"name", "B"}, {"children", QJsonArray{a}}});
    // The loop can be closed only now, since the index of B was not known when A was added.
    setField(f, "nodes", a, "children", QJsonArray{b});
    f.roots(QJsonArray{a});
    QTest::newRow("node cycle") << "w.glb" << f.glb() << loops << 0;
    f = cube;
    // The cube's node is 0, so the nodes added here get the indices 1 to 70, and each one's child
    // is the next.
    f.json.remove("scenes"); // every node is a root, each chain starts again
    for (int i = 1; i <= 70; ++i)
        f.node({{"name", QString::number(i)}, {"children", QJsonArray{i + 1}}});
    QTest::newRow("chain deeper than 64") << "x.glb" << f.glb() << loops << 0;
    f = cube;
    f.json.remove("scenes");
    // Node 0 gives 12 triangles, its child another 12, and the child as a root of its own 12 more:
    // 36.
    setField(f, "nodes", 0, "children", QJsonArray{f.node({{"name", "Child"}, {"mesh", 0}})});
    QTest::newRow("no scene: a child is met as a root and under its parent") << "z.glb" << f.glb() << QString() << 36;
    f = cube;
    // Each of 40 levels names the next one twice, so the leaf is met 2^40 times. The depth stays
    // below 64 and nothing loops, so the size alone must stop the read, long before the whole tree
    // is walked.
    for (int i = 1; i <= 40; ++i)
        f.node({{"children", QJsonArray{i + 1, i + 1}}});
    f.node({{"name", "Leaf"}, {"mesh", 0}});
    f.roots(QJsonArray{1});
    QTest::newRow("shared children multiply") << "y.glb" << f.glb() << tooLarge << 0;
}

void TestGltfReader::filesAreReadOrRefused()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QFETCH(int, triangles);

    QString why = "untouched";
    const auto model = read(write(name, bytes), &why);
    if (message.isEmpty()) {
        QVERIFY2(model, qPrintable(why));
        QCOMPARE(why, QString("untouched"));
        QCOMPARE(int(model->triangles.size()), triangles);
        // These files hold no camera, so every model must have been given one.
        QVERIFY(!model->cameras.isEmpty());
    } else {
        QVERIFY(!model);
        QCOMPARE(why, message);
    }
}

// Damages one good file in many ways. The outcome of each read is left open; what counts is that
// it ends, and that a refusal comes with a message.
void TestGltfReader::damagedFilesEndCleanly()
{
    GltfFixture f = GltfFixture::cube();
    // With a picture inside, the damage reaches the PNG decoder as well.
    f.append("images", QJsonObject{{"bufferView", f.view(pngBytes(QSize(3, 3), Qt::red))}});
    f.append("textures", QJsonObject{{"source", 0}});
    const QByteArray whole = f.glb();
    const QString path = m_model + "/damaged.glb";
    // Every cut and a fixed series of byte changes: each read gives a model or
    // a message, never a crash or a read past the data.
    const qsizetype binStart = whole.size() - f.bin.size();
    // Goes byte by byte through the file head, the start of the JSON and everything from the BIN
    // chunk's head on, and in steps of 7 through the rest of the JSON. The first cut leaves an
    // empty file; the whole file is not among them.
    for (qsizetype cut = 0; cut < whole.size(); cut += (cut < 40 || cut >= binStart - 8) ? 1 : 7) {
        QString why;
        const auto model = read(write("damaged.glb", whole.left(cut)), &why);
        QVERIFY(model || !why.isEmpty());
    }
    // A fixed start value gives the same changes on every run, so a failing round can be repeated.
    quint32 seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after a few steps, so the lowest eight are
        // dropped.
        return seed >> 8;
    };
    for (int round = 0; round < 300; ++round) {
        // Every round starts from the good file, so damage does not add up.
        QByteArray bytes = whole;
        for (int k = 0; k < 4; ++k) {
            // Mostly the binary part and the chunk heads, where counts live.
            const qsizetype at = k == 0 ? qsizetype(next() % 24) : binStart + qsizetype(next() % f.bin.size());
            // The first of the four changes falls in the first 24 bytes: the file head, the first
            // chunk's head and the start of the JSON. The other three fall between binStart and
            // the end of the file, so the index is always inside the array.
            bytes[at] = char(next());
        }
        QString why;
        const auto model = read(write("damaged.glb", bytes), &why);
        QVERIFY(model || !why.isEmpty());
    }
    QFile::remove(path);
}

// QImage reads and writes PNG without a window system, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestGltfReader)
#include "tst_gltfreader.moc"
