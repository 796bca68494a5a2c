#include "studio/engine/cameracatalog.h"
#include "studio/ui/cameramodelchooser.h"
#include "studio/ui/sourceswindow.h"
#include "tests/support/memorysettings.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

class TestCameraModelChooser : public QObject
{
    Q_OBJECT
private slots:
    void search_data();
    void search();
    void chosenByAutomation();
    void hintFallsBackToThePrompt();
    void sourcesWindowHint();
};

void TestCameraModelChooser::search_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("nothing typed") << "" << QStringList{"USB webcam", "HDMI camcorder", "Phone with a streaming app"};
    QTest::newRow("two words") << "generic usb" << QStringList{"USB webcam"};
    QTest::newRow("category and model") << "phones app" << QStringList{"Phone with a streaming app"};
    QTest::newRow("without blanks") << "hdmicamcorder" << QStringList{"HDMI camcorder"};
    QTest::newRow("one word, two makers") << "generic" << QStringList{"USB webcam", "HDMI camcorder"};
    QTest::newRow("nothing matches") << "generic phone" << QStringList{};
}

void TestCameraModelChooser::search()
{
    QFETCH(QString, search);
    QFETCH(QStringList, found);
    QStringList shown;
    for (const CameraModel &m : CameraCatalog::instance().entries())
        if (cameraModelMatches(m, search))
            shown.append(m.model);
    QCOMPARE(shown, found);
}

void TestCameraModelChooser::chosenByAutomation()
{
    testsupport::MemorySettings settings;
    QTemporaryDir dir;
    const QString picture = dir.filePath("chooser.png");
    QVERIFY(chooseCameraModel(nullptr, &settings, "/dev/video3", "hdmi", picture));
    QCOMPARE(settings.values.value("cameraModel//dev/video3").toString(), QStringLiteral("Generic|HDMI camcorder"));
    QVERIFY(QFile::exists(picture));
    QVERIFY(!chooseCameraModel(nullptr, &settings, "/dev/video4", "no such camera", picture));
    QVERIFY(!settings.values.contains("cameraModel//dev/video4"));
    QVERIFY(
        cameraHintText(&settings, "/dev/video3").startsWith(QStringLiteral("<b>Generic HDMI camcorder</b> \u2014 ")));
}

void TestCameraModelChooser::hintFallsBackToThePrompt()
{
    testsupport::MemorySettings settings;
    settings.values.insert("cameraModel/cam", "Gone|Model 9");
    const QString prompt = cameraHintText(&settings, "cam");
    QCOMPARE(prompt,
             QStringLiteral("Press <b>\u24d8 Camera model</b> to choose this camera's model and see how its "
                            "picture reaches the studio."));
    QCOMPARE(cameraHintText(nullptr, "cam"), prompt);
}

void TestCameraModelChooser::sourcesWindowHint()
{
    SourcesWindow w;
    Source camera;
    camera.kind = int(SourceKind::Camera);
    camera.name = QStringLiteral("Camera");
    camera.path = QStringLiteral("/dev/video9"); // not connected here
    w.setScene(QStringLiteral("Studio"), {camera}, 0);
    auto *hint = w.findChild<QLabel *>("cameraHint");
    QVERIFY(hint);
    QVERIFY(hint->text().startsWith(QLatin1String("Press <b>")));
}

QTEST_MAIN(TestCameraModelChooser)
#include "tst_cameramodelchooser.moc"
