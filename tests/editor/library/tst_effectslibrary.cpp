#include "editor/library/effectslibrary.h"

#include <QTest>

using namespace editor;

class TestEffectsLibrary : public QObject
{
    Q_OBJECT
private slots:
    void activateItem_data();
    void activateItem();
    void pages();
};

void TestEffectsLibrary::activateItem_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("emitted");
    QTest::newRow("preset") << "preset:slideIn-top left-2" << "preset slideIn-top left-2";
    QTest::newRow("title") << "title:7" << "title 7";
    QTest::newRow("title not a number") << "title:x" << "title 0";
    QTest::newRow("particles") << "particles:3" << "particles 3";
    QTest::newRow("camera") << "camera" << "camera";
    QTest::newRow("camera with more") << "camera:1" << "";
    QTest::newRow("transition") << "transition:custom:a" << "transition custom:a";
    QTest::newRow("overlay") << "overlay:2" << "overlay 2";
    QTest::newRow("broadcast") << "broadcast:4" << "broadcast 4";
    QTest::newRow("motion graphic") << "mg:12" << "motion 12";
    QTest::newRow("tool") << "tool:5" << "tool 5";
    QTest::newRow("effect") << "effect:blur" << "effect blur";
    QTest::newRow("video tool") << "vtool:sky" << "effect vtool:sky";
    QTest::newRow("3D") << "threed:layer" << "threed layer";
    QTest::newRow("track") << "track:music" << "track music";
    QTest::newRow("pack") << "pack:jorv:particles-snow" << "pack jorv:particles-snow";
    QTest::newRow("design") << "design:jorv:design-00" << "design jorv:design-00";
    QTest::newRow("design code") << "jvcode:12" << "jvcode 12";
    QTest::newRow("scene") << "jvscene:3" << "scene 3";
    QTest::newRow("case differs") << "Preset:zoomIn" << "";
    QTest::newRow("unknown") << "favourites" << "";
}

void TestEffectsLibrary::activateItem()
{
    QFETCH(QString, key);
    QFETCH(QString, emitted);
    EffectsLibrary library(nullptr, 1);
    QStringList seen;
    auto text = [&seen](const QString &what) { return [&seen, what](const auto &value) {
        seen.append(what + ' ' + QVariant(value).toString());
    }; };
    connect(&library, &EffectsLibrary::presetChosen, this, text("preset"));
    connect(&library, &EffectsLibrary::titleStyleChosen, this, text("title"));
    connect(&library, &EffectsLibrary::particlesChosen, this, text("particles"));
    connect(&library, &EffectsLibrary::cameraChosen, this, [&seen] { seen.append("camera"); });
    connect(&library, &EffectsLibrary::transitionChosen, this, text("transition"));
    connect(&library, &EffectsLibrary::overlayChosen, this, text("overlay"));
    connect(&library, &EffectsLibrary::broadcastChosen, this, text("broadcast"));
    connect(&library, &EffectsLibrary::motionChosen, this, text("motion"));
    connect(&library, &EffectsLibrary::toolChosen, this, text("tool"));
    connect(&library, &EffectsLibrary::videoEffectChosen, this, text("effect"));
    connect(&library, &EffectsLibrary::threeDChosen, this, text("threed"));
    connect(&library, &EffectsLibrary::trackChosen, this, text("track"));
    connect(&library, &EffectsLibrary::packChosen, this, text("pack"));
    connect(&library, &EffectsLibrary::designChosen, this, text("design"));
    connect(&library, &EffectsLibrary::designCodeChosen, this, text("jvcode"));
    connect(&library, &EffectsLibrary::sceneChosen, this, text("scene"));
    QCOMPARE(library.activateItem(key), !emitted.isEmpty());
    QCOMPARE(seen.join('|'), emitted);
}

void TestEffectsLibrary::pages()
{
    EffectsLibrary library(nullptr, 1);
    QList<bool> changes;
    connect(&library, &EffectsLibrary::pageChanged, this, [&changes](bool t) { changes.append(t); });
    library.showTransitions(true);
    QVERIFY(library.showsTransitions());
    library.showTransitions(true);
    library.showTransitions(false);
    QCOMPARE(changes, (QList<bool>{true, false}));
}

QTEST_MAIN(TestEffectsLibrary)
#include "tst_effectslibrary.moc"
