// The video layouts on their own: a test database, an engine that never
// starts, the layout keys' panel and a bare window in place of the studio.
#include "studio/ui/graphics/videolayoutsarea.h"

#include "studio/ui/graphics/layouteditor.h"
#include "studio/ui/widgets/videolayoutpanel.h"
#include "tests/support/studioareaservices.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

namespace {

struct Area : testsupport::StudioAreaServices
{
    VideoLayoutPanel panel;
    QList<Scene> scenes;
    std::unique_ptr<VideoLayoutsArea> area;
    int inputs = 0;
    QList<QWidget *> opened;

    void make()
    {
        VideoLayoutsArea::Host host;
        host.scenes = [this]() -> const QList<Scene> & { return scenes; };
        host.secondSceneId = [] { return qint64(0); };
        host.videoSceneId = [](int) { return qint64(0); };
        host.refreshInputs = [this] { ++inputs; };
        host.openFile = [](const QString &, const QString &) { return QString(); };
        host.openToolWindow = [this](QWidget *window) { opened << window; };
        area = std::make_unique<VideoLayoutsArea>(VideoLayoutsArea::Services{&window, &context, &db, &engine},
                                                  std::move(host));
        area->setPanel(&panel);
        area->load(db);
        area->showStored();
        area->refreshLayoutPanel();
    }
};

} // namespace

class TestVideoLayoutsArea : public QObject
{
    Q_OBJECT
private slots:
    void storedValuesShownOnTheKeys();
    void keysChooseAndStore();
    void shapeStoredAndRemoved();
};

void TestVideoLayoutsArea::storedValuesShownOnTheKeys()
{
    Area a;
    a.db.setSetting(QStringLiteral("layout/video"), 40);
    a.db.setSetting(QStringLiteral("layout/places4"), QStringLiteral("1,0,3,2"));
    a.db.setSetting(QStringLiteral("layout/places5"), QStringLiteral("1,1,2,3")); // not four different places
    a.db.setSetting(QStringLiteral("layout/backgroundVideoColor"), QStringLiteral("#102030"));
    a.make();
    QCOMPARE(a.area->videoLayout(), 13);
    QCOMPARE(a.panel.currentLayout(), 13);
    QCOMPARE(a.area->layoutPlaces(4), (VideoLayout::Places{1, 0, 3, 2}));
    QCOMPARE(a.panel.places(4), (VideoLayout::Places{1, 0, 3, 2}));
    QCOMPARE(a.area->layoutPlaces(5), VideoLayout::kIdentityPlaces);
    QCOMPARE(a.area->layoutBackgroundColor(), QColor(Qt::black));
    QCOMPARE(a.area->layoutBackgroundVideoColor(), QColor(QStringLiteral("#102030")));
}

void TestVideoLayoutsArea::keysChooseAndStore()
{
    Area a;
    a.make();
    emit a.panel.layoutChosen(3);
    QCOMPARE(a.area->videoLayout(), 3);
    QCOMPARE(a.db.setting(QStringLiteral("layout/video")).toInt(), 3);
    QCOMPARE(a.inputs, 1);
    emit a.panel.placesChosen(3, {2, 1, 0, 3});
    QCOMPARE(a.db.setting(QStringLiteral("layout/places3")).toString(), QStringLiteral("2,1,0,3"));
    // A cancelled colour changes and stores nothing; a chosen one is stored with the rest.
    QColor answer;
    a.area->setColorAsker([&](const QString &, const QColor &) { return answer; });
    emit a.panel.colorBackgroundWanted();
    QCOMPARE(a.db.setting(QStringLiteral("layout/backgroundColor")), QVariant());
    answer = QColor(QStringLiteral("#2040c0"));
    emit a.panel.colorBackgroundWanted();
    QCOMPARE(a.db.setting(QStringLiteral("layout/backgroundColor")).toString(), QStringLiteral("#2040c0"));
    QCOMPARE(a.db.setting(QStringLiteral("layout/backgroundFile")).toString(), QString());
    emit a.panel.shapeEditWanted(0);
    QVERIFY(a.area->layoutEditor());
    QCOMPARE(a.area->layoutEditor()->layout(), 1);
    QCOMPARE(a.opened, QList<QWidget *>{a.area->layoutEditor()});
}

void TestVideoLayoutsArea::shapeStoredAndRemoved()
{
    Area a;
    a.make();
    VideoLayout::Frame shape = videoLayoutFrames(2);
    shape.entrance = 5;
    a.area->applyLayoutShape(2, &shape);
    QCOMPARE(videoLayoutFrames(2, a.area->layoutShapes()).entrance, 5);
    const auto stored = [&] {
        return QJsonDocument::fromJson(a.db.setting(QStringLiteral("layout/shapes")).toString().toUtf8()).object();
    };
    QVERIFY(stored().contains(QStringLiteral("2")));
    a.area->applyLayoutShape(2, nullptr);
    QVERIFY(!a.area->layoutShapes().shapes[2].has_value());
    QVERIFY(stored().isEmpty());
}

QTEST_MAIN(TestVideoLayoutsArea)
#include "tst_videolayoutsarea.moc"
