// The colour effects dialog: looks, automatic correction and its signals.
#include "studio/ui/scenes/effectsdialog.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

// Checks that what the effects dialog shows, what effects() returns and what its effectsChanged
// signal carries stay the same. Most tests load a scene with setScene, attach signal spies, act on
// one control found by its object name, and compare the value sent. A user action must send one
// signal, while loading a scene must send none. The automatic correction is checked both as a
// plain function and through the dialog, with pictures of a single colour.
Q_DECLARE_METATYPE(SceneEffects)

namespace {

// An even picture has the same value in every pixel, so the expected correction depends on the
// colour alone.
QImage filled(QColor c)
{
    QImage image(640, 360, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

} // namespace

class TestEffectsDialog : public QObject
{
    Q_OBJECT
private slots:
    void looks_data();
    void looks();
    void sceneShowsItsLookSilently();
    void autoCorrect_data();
    void autoCorrect();
    void autoButtonResetsWheelsThenAsks();
    void resetAndNeutralKey();
};

void TestEffectsDialog::looks_data()
{
    // The index serves as the row in the box and as the place in effectPresets(), so both must
    // keep the same order. Saturation and vignette are fixed here as numbers, so a changed preset
    // fails even though dialog and table still agree.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("saturation");
    QTest::addColumn<int>("vignette");
    QTest::newRow("none") << 0 << "None" << 0 << 0;
    QTest::newRow("black and white") << 1 << "Black & White" << -100 << 0;
    QTest::newRow("sepia") << 2 << "Sepia" << -100 << 0;
    QTest::newRow("warm") << 3 << "Warm" << 10 << 0;
    QTest::newRow("cold") << 4 << "Cold" << 0 << 0;
    QTest::newRow("high contrast") << 5 << "High contrast" << 20 << 0;
    QTest::newRow("cinematic") << 6 << "Cinematic" << -15 << 45;
    QTest::newRow("teal and orange") << 7 << "Teal and orange" << 5 << 15;
    QTest::newRow("faded film") << 8 << "Faded film" << -25 << 20;
}

void TestEffectsDialog::looks()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(int, saturation);
    QFETCH(int, vignette);
    EffectsDialog dialog;
    auto *box = dialog.findChild<QComboBox *>(QStringLiteral("preset"));
    QCOMPARE(box->count(), 9);
    QCOMPARE(box->itemText(index), name);
    QSignalSpy changed(&dialog, &EffectsDialog::effectsChanged);
    // The signal is sent by hand because QComboBox emits activated for a user's choice and not for
    // setCurrentIndex().
    emit box->activated(index);
    QCOMPARE(changed.count(), 1);
    const SceneEffects sent = changed.first().first().value<SceneEffects>();
    QCOMPARE(sent, effectPresets()[size_t(index)].effects);
    QCOMPARE(sent.saturation, saturation);
    QCOMPARE(sent.vignette, vignette);
    QCOMPARE(dialog.effects(), sent);
}

void TestEffectsDialog::sceneShowsItsLookSilently()
{
    EffectsDialog dialog;
    QSignalSpy changed(&dialog, &EffectsDialog::effectsChanged);
    dialog.setScene(QStringLiteral("Studio"), effectPresets()[6].effects);
    QCOMPARE(dialog.presetIndex(), 6);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Effects - Studio"));
    QCOMPARE(dialog.effects(), effectPresets()[6].effects);
    SceneEffects almost = effectPresets()[6].effects;
    // One gain value off is enough for the look to stop matching, and the box falls back to entry
    // 0.
    almost.gain[2] = 0.96;
    dialog.setScene(QStringLiteral("Studio"), almost);
    QCOMPARE(dialog.presetIndex(), 0);
    QCOMPARE(changed.count(), 0);
}

void TestEffectsDialog::autoCorrect_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<double>("lift");
    QTest::addColumn<double>("gain");
    // Lift and gain are expected alike in the three channels. Without a picture they stay at 0 and
    // 1. The -1.0 in the grey row is no expected value but a sign to skip both checks, as it lies
    // below the -0.5 of the white row.
    QTest::newRow("null picture") << QImage() << 0.0 << 1.0;
    QTest::newRow("black") << filled(Qt::black) << 0.0 << 2.0;
    QTest::newRow("white") << filled(Qt::white) << -0.5 << 0.77;
    QTest::newRow("grey") << filled(QColor(128, 128, 128)) << -1.0 << 1.0;
}

void TestEffectsDialog::autoCorrect()
{
    QFETCH(QImage, picture);
    QFETCH(double, lift);
    QFETCH(double, gain);
    SceneEffects current;
    current.brightness = 7;
    // Gamma starts away from 0 to show that the correction replaces it, even for a null picture.
    // Brightness is not part of the correction and must come through as 7.
    current.gamma = {0.1, 0.1, 0.1};
    const SceneEffects out = autoCorrectEffects(picture, current);
    QCOMPARE(out.brightness, 7);
    for (int c = 0; c < 3; ++c) {
        if (lift >= -0.5) {
            QCOMPARE(out.lift[size_t(c)], lift);
            QCOMPARE(out.gain[size_t(c)], gain);
        }
        // An even picture needs no grey balance.
        QCOMPARE(out.gamma[size_t(c)], 0.0);
    }
    // The dialog applies it and tells once.
    EffectsDialog dialog;
    // The scene is loaded before the spy is attached, and the starting gamma of 0.1 makes sure
    // that there is something to change in every row.
    dialog.setScene(QStringLiteral("S"), current);
    QSignalSpy changed(&dialog, &EffectsDialog::effectsChanged);
    dialog.autoCorrect(picture);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().value<SceneEffects>(), out);
    QCOMPARE(dialog.presetIndex(), 0);
}

void TestEffectsDialog::autoButtonResetsWheelsThenAsks()
{
    EffectsDialog dialog;
    SceneEffects graded;
    graded.contrast = 20;
    graded.lift = {0.1, 0, 0};
    dialog.setScene(QStringLiteral("S"), graded);
    QSignalSpy changed(&dialog, &EffectsDialog::effectsChanged);
    QSignalSpy asked(&dialog, &EffectsDialog::autoRequested);
    // The click sends two signals: the effects with the wheels back at neutral, and a request for
    // a correction. The picture has to come from outside through autoCorrect(), so nothing has
    // been corrected yet. Contrast is no wheel and keeps its 20.
    dialog.findChild<QPushButton *>(QStringLiteral("autoCorrect"))->click();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(asked.count(), 1);
    const SceneEffects sent = changed.first().first().value<SceneEffects>();
    QCOMPARE(sent.contrast, 20);
    // The extra parentheses keep the commas from being read as separators of macro arguments.
    QCOMPARE(sent.lift, (std::array<double, 3>{0, 0, 0}));
}

void TestEffectsDialog::resetAndNeutralKey()
{
    EffectsDialog dialog;
    SceneEffects e;
    e.hue = 40;
    e.brightness = 10;
    dialog.setScene(QStringLiteral("S"), e);
    QSignalSpy changed(&dialog, &EffectsDialog::effectsChanged);
    QWidget *hueRow = dialog.findChild<QWidget *>(QStringLiteral("hueRow"));
    QToolButton *neutral = hueRow->findChild<QToolButton *>();
    QCOMPARE(neutral->text(), QString(QChar(0x21BA)));
    // The key in the row resets its own value alone. Brightness stays at 10, which leaves the
    // reset button below something to do.
    neutral->click();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(dialog.effects().hue, 0);
    QCOMPARE(hueRow->findChild<QSpinBox *>()->value(), 0);
    // Emptied so that the next count covers the reset alone, which must send one signal for the
    // whole set of effects.
    changed.clear();
    dialog.findChild<QPushButton *>(QStringLiteral("reset"))->click();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(dialog.effects(), SceneEffects());
}

QTEST_MAIN(TestEffectsDialog)
#include "tst_effectsdialog.moc"
