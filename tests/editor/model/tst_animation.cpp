/*
 * Checks the animation record and its parameter tables with Qt Test, from id lookup through
 * keyframe queries and resets to the JSON form of the sound settings. The effect catalogue is the
 * one piece of shared state: initTestCase fills it with two small effects, and later tests refer
 * to them by position, 0 for wave and 1 for label. Apart from that, each test builds its own
 * records and can run alone. Expected numbers are written out as literals, so a change to a
 * default, a range or the id layout shows up here.
 */
#include "editor/model/animation.h"

#include <QJsonArray>
#include <QTest>

#include <cstring>
#include <limits>

using namespace editor;

namespace {

Keyframe key(int64_t frame, double value)
{
    Keyframe k;
    k.frame = frame;
    k.value = value;
    return k;
}

// Order matters: wave must stay at index 0 and label at index 1, because effect ids and
// defaultFxEffect calls below use those positions. The number after the two range limits is the
// decimal count, from which the step follows: Height has 1 and steps by 0.1, Kind has 0 and steps
// by 1.
void installTestEffects()
{
    VideoEffectDef wave;
    wave.id = QStringLiteral("wave");
    wave.params = {{QStringLiteral("Height"), 20, 0, 200, 1, false, {}},
                   {QStringLiteral("Kind"), 1, 0, 3, 0, true, {}}};
    VideoEffectDef label;
    label.id = QStringLiteral("label");
    // Words carries a default text as well as a number, which lets effectIds check how texts line
    // up with parameters.
    label.params = {{QStringLiteral("Size"), 12, 1, 99, 0, false, {}},
                    {QStringLiteral("Words"), 0, 0, 1, 0, false, QStringLiteral("Hello")}};
    setVideoEffectCatalogue({wave, label});
}

} // namespace

class TestAnimation : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase before the other slots, so the catalogue is in place for all of
    // them.
    void initTestCase() { installTestEffects(); }

    void parameterTable()
    {
        QCOMPARE(int(ParamCount), 82);
        // The position of a key in this array is its parameter id. Too many names for ParamCount
        // would not compile; too few leave null pointers, which become empty byte arrays and fail
        // the comparison in the loop.
        const char* keys[ParamCount] = {
            "posX", "posY", "scale", "rotation", "anchorX", "anchorY", "opacity", "cropLeft", "cropTop",
            "cropRight", "cropBottom", "brightness", "contrast", "saturation", "temperature", "hue", "vignette",
            "liftR", "liftG", "liftB", "gammaR", "gammaG", "gammaB", "gainR", "gainG", "gainB", "lutAmount",
            "blur", "sharpen", "glow", "grain", "mosaic", "glitch", "keyTolerance", "keySoftness", "keySpill",
            "volume", "rotX", "rotY", "posZ", "camZoom", "maskFeather", "maskExpand", "maskOpacity", "textSize",
            "textDepth", "textSpacing", "textReveal", "partRate", "partSize", "partSpeed", "partGravity",
            "partWind", "partSpread", "partLife", "partTurbulence", "partEmitX", "partEmitY", "partAreaW",
            "partAreaH", "pin1X", "pin1Y", "pin2X", "pin2Y", "pin3X", "pin3Y", "pin4X", "pin4Y", "lensDistort",
            "lensChroma", "exposure", "tint", "highlights", "shadows", "secHue", "secRange", "secSoftness",
            "secSatMin", "secHueShift", "secSaturation", "secLightness", "skinTone"};
        for (int id = 0; id < ParamCount; ++id) {
            const ParamInfo& row = paramInfo(id);
            QCOMPARE(QByteArray(row.key), QByteArray(keys[id]));
            QVERIFY(row.minimum <= row.defaultValue && row.defaultValue <= row.maximum);
            QVERIFY(row.step > 0);
            // Volume is the only row not marked as a picture parameter. The resets test relies on
            // the same split.
            QCOMPARE(row.picture, id != Volume);
        }
        const ParamInfo& partSize = paramInfo(PartSize);
        QCOMPARE(QByteArray(partSize.name), QByteArray("Particle size"));
        QCOMPARE(partSize.defaultValue, 12.0);
        QCOMPARE(partSize.minimum, 0.5);
        QCOMPARE(partSize.maximum, 400.0);
        QCOMPARE(partSize.step, 0.5);
        QCOMPARE(partSize.decimals, 1);
        QCOMPARE(paramInfo(PosZ).maximum, 50000.0);
        QCOMPARE(paramInfo(Exposure).step, 0.05);
        QCOMPARE(paramInfo(LiftR).decimals, 2);
    }

    void paramInfoClamps()
    {
        // Ids below zero fall on the first row, and ids past the last built-in one, up to 99999,
        // fall on the last row. From 100000 on, ids belong to the effect table.
        QCOMPARE(QByteArray(paramInfo(-5).key), QByteArray("posX"));
        QCOMPARE(QByteArray(paramInfo(500).key), QByteArray("skinTone"));
        QCOMPARE(QByteArray(paramInfo(99999).key), QByteArray("skinTone"));
        // Compares addresses, not contents: both functions must return a reference to the same
        // row.
        QCOMPARE(&paramInfo(100000), &effectParamInfo(100000));
        // The first row of the effect table is the first effect's first parameter.
        QCOMPARE(QByteArray(paramInfo(100000).name), QByteArray("Height"));
        // The slot plays no part in finding the row. Slot 3, effect 1, parameter 0 gives label's
        // Size, whose maximum is 99.
        QCOMPARE(paramInfo(effectParamId(3, 1, 0)).maximum, 99.0);
        QCOMPARE(paramInfo(effectParamId(0, 0, 1)).step, 1.0);
        QCOMPARE(paramInfo(effectParamId(0, 0, 0)).step, 0.1);
        // Effect 7 is not in the two-entry catalogue, so a placeholder row with key "fx" and
        // maximum 1 comes back.
        const ParamInfo& blank = effectParamInfo(effectParamId(0, 7, 5));
        QCOMPARE(QByteArray(blank.key), QByteArray("fx"));
        QCOMPARE(blank.maximum, 1.0);
    }

    void effectIds()
    {
        // Sixteen ids per effect and 8192 per slot leave room for 512 effects in a slot. Here the
        // sum is 100000 + 16384 + 80 + 3 = 116467, which the split below must take apart again.
        QCOMPARE(effectParamId(2, 5, 3), 100000 + 2 * 8192 + 5 * 16 + 3);
        int slot = -1, effect = -1, param = -1;
        splitEffectParamId(effectParamId(2, 5, 3), &slot, &effect, &param);
        QCOMPARE(slot, 2);
        QCOMPARE(effect, 5);
        QCOMPARE(param, 3);
        splitEffectParamId(100000, &slot, &effect, &param);
        QCOMPARE(slot + effect + param, 0);
        // An id below the effect range yields slot 0, and outputs the caller does not want may be
        // null.
        splitEffectParamId(12, &slot, nullptr, nullptr);
        QCOMPARE(slot, 0);
        QCOMPARE(videoEffectIndex(QStringLiteral("label")), 1);
        // The lookup is case-sensitive and reports an unknown id as -1.
        QCOMPARE(videoEffectIndex(QStringLiteral("Label")), -1);
        const FxEffect fx = defaultFxEffect(1);
        QCOMPARE(fx.id, QStringLiteral("label"));
        QVERIFY(fx.on);
        QCOMPARE(fx.params.size(), 2);
        QCOMPARE(fx.params[0].value, 12.0);
        // Texts run parallel to params, so the numeric Size gets an empty entry ahead of Words. An
        // effect with no text parameter has an empty list instead.
        QCOMPARE(fx.texts, QStringList({QString(), QStringLiteral("Hello")}));
        QVERIFY(defaultFxEffect(0).texts.isEmpty());
        // An index outside the catalogue gives an effect with an empty id.
        QVERIFY(defaultFxEffect(9).id.isEmpty());
    }

    void freshAnimation()
    {
        const Animation a;
        QCOMPARE(a.params.size(), 82);
        for (int id = 0; id < ParamCount; ++id) {
            QCOMPARE(a.params[id].value, paramInfo(id).defaultValue);
            QVERIFY(a.params[id].keys.isEmpty());
            QCOMPARE(a.params[id].loop, 0);
        }
        QVERIFY(a.isDefault());
        QVERIFY(!a.hasKeyframes());
        QVERIFY(a.keyFrames().isEmpty());
        QCOMPARE(a.keyColor, QColor(0, 177, 64));
        QVERIFY(a.bold);
        QCOMPARE(a.blurSamples, 8);
        QVERIFY(!a.overlayColor.isValid());
        QVERIFY(a.drawing.asDrawn);
        QCOMPARE(a.drawing.speed, 1.0);
        QCOMPARE(a.flex.cols, 5);
        QCOMPARE(a.flex.rows, 4);
        QVERIFY(a.flex.smooth);
        QVERIFY(a.flex.box.isNull());
        QCOMPARE(a.sound.gate, -80);
        QCOMPARE(a.sound.amount, 100);
        QVERIFY(a == Animation());
    }

    void copiesShareUntilWritten()
    {
        Animation a;
        a.params[Opacity].keys = {key(0, 100), key(10, 0)};
        Animation b = a;
        // Must come before the write below, which gives b its own list and ends the sharing.
        QVERIFY(a.params.isSharedWith(b.params));
        b.params[Opacity].keys[0].value = 50;
        QCOMPARE(a.params[Opacity].keys[0].value, 100.0);
        Animation c = std::move(b);
        QCOMPARE(c.params[Opacity].keys[0].value, 50.0);
        b = a; // a moved-from record can be assigned again
        QVERIFY(b == a);
    }

    void qualifiersAloneStillStored()
    {
        // The writer stores these, so a clip holding only one of them is not at its default.
        Animation a;
        a.secondaryMatte = true;
        QVERIFY(!a.isDefault());
        Animation b;
        b.keyMode = 2;
        QVERIFY(!b.isDefault());
        Animation c;
        c.params[Scale].loop = LoopCycle; // a loop without keys is not stored
        QVERIFY(c.isDefault());
        Animation d;
        d.keyColor = Qt::blue; // only stored with keying on
        QVERIFY(d.isDefault());
        Animation e;
        e.params[Volume].value = -6;
        QVERIFY(!e.isDefault());
    }

    void keyframesQueries()
    {
        Animation a;
        a.params[PosX].keys = {key(10, 1), key(30, 2)};
        a.params[Blur].keys = {key(10, 1), key(5, 2)};
        QVERIFY(a.hasKeyframes());
        // Frames from all parameters are merged, sorted and stripped of duplicates: 10 and 30 with
        // 10 and 5 give 5, 10, 30. Blur's keys are out of order here, so the result cannot lean on
        // the stored order.
        QCOMPARE(a.keyFrames(), QList<int64_t>({5, 10, 30}));

        Animation m;
        Mask mask;
        ShapeKey s;
        s.frame = 7;
        mask.shapes = {s};
        m.masks = {mask};
        // Mask shapes count as keyframes only once the mask's keyed flag is set.
        QVERIFY(!m.hasKeyframes());
        QVERIFY(m.keyFrames().isEmpty());
        m.masks[0].keyed = true;
        QVERIFY(m.hasKeyframes());
        QCOMPARE(m.keyFrames(), QList<int64_t>({7}));

        Animation f;
        f.flex.lattice.keyed = true;
        s.frame = 3;
        f.flex.lattice.shapes = {s};
        // The lattice needs two switches: its own keyed flag and flex.on.
        QVERIFY(!f.hasKeyframes());
        f.flex.on = true;
        QVERIFY(f.hasKeyframes());
        QCOMPARE(f.keyFrames(), QList<int64_t>({3}));

        Animation e;
        e.effects = {defaultFxEffect(0)};
        e.effects[0].params[1].keys = {key(44, 2)};
        QVERIFY(e.hasKeyframes());
        QCOMPARE(e.keyFrames(), QList<int64_t>({44}));
    }

    void shiftKeys()
    {
        Animation a;
        a.params[PosX].keys = {key(10, 1), key(30, 2)};
        a.effects = {defaultFxEffect(0)};
        a.effects[0].params[0].keys = {key(4, 2)};
        Mask mask; // not keyed: its keys still move
        ShapeKey s;
        s.frame = 7;
        mask.shapes = {s};
        a.masks = {mask};
        s.frame = 9;
        a.flex.lattice.shapes = {s};
        a.shiftKeys(-5);
        QCOMPARE(a.params[PosX].keys[0].frame, int64_t(5));
        QCOMPARE(a.params[PosX].keys[1].frame, int64_t(25));
        // 4 - 5 = -1: a shift may carry keys to negative frames, and they are not held at zero.
        QCOMPARE(a.effects[0].params[0].keys[0].frame, int64_t(-1));
        QCOMPARE(a.masks[0].shapes[0].frame, int64_t(2));
        QCOMPARE(a.flex.lattice.shapes[0].frame, int64_t(4));
        // Far shifts stop at the ends of the frame range instead of wrapping.
        a.shiftKeys(std::numeric_limits<int64_t>::max());
        // This key stood at 25, so adding the largest int64_t would overflow; it stops at the
        // limit. The effect key at -1 fits, ending one below the limit.
        QCOMPARE(a.params[PosX].keys[1].frame, std::numeric_limits<int64_t>::max());
        QVERIFY(a.effects[0].params[0].keys[0].frame > 0);
    }

    void resets()
    {
        Animation a;
        a.params[Volume].value = -6;
        a.params[Opacity].keys = {key(0, 1)};
        a.params[Opacity].loop = LoopCycle;
        a.lut = QStringLiteral("film.cube");
        a.keyOn = true;
        a.keyColor = Qt::blue;
        a.keyMode = 2;
        a.curves[0] = {QPointF(0, 0)};
        a.secondary = a.secondaryMatte = a.is3d = true;
        a.inputSpace = 3;
        a.blend = 4;
        a.matte = 2;
        a.masks = {Mask()};
        a.tools = {FxTool()};
        a.effects = {defaultFxEffect(0)};
        a.motionFx = {MotionFxUse()};
        a.nodes = QJsonObject {{"nodes", QJsonArray()}};
        a.flex.on = true;
        a.text = QStringLiteral("Title");
        a.overlay = 3;
        a.sound.on = true;
        a.pitch = 200;
        a.curvedPath = true;

        // Each reset works on its own copy of the fully changed record, so what one clears cannot
        // hide what the other must keep.
        Animation look = a;
        look.resetLook();
        QCOMPARE(look.params[Volume].value, -6.0);
        // Compares the whole parameter, so the keys and the loop mode must be gone as well as the
        // value restored.
        QCOMPARE(look.params[Opacity], Animation().params[Opacity]);
        QVERIFY(look.lut.isEmpty() && !look.keyOn && look.keyMode == 0 && look.curves[0].isEmpty());
        QCOMPARE(look.keyColor, QColor(0, 177, 64));
        QVERIFY(!look.secondary && !look.secondaryMatte && !look.is3d && look.inputSpace == 0);
        QVERIFY(look.blend == 0 && look.matte == 0 && look.masks.isEmpty() && look.tools.isEmpty());
        QVERIFY(look.effects.isEmpty() && look.motionFx.isEmpty() && look.nodes.isEmpty());
        QCOMPARE(look.flex, FlexWarp());
        QCOMPARE(look.text, QStringLiteral("Title"));
        QCOMPARE(look.overlay, 3);
        QVERIFY(look.sound.on);
        QCOMPARE(look.pitch, 200);

        Animation sound = a;
        sound.resetSound();
        // The sound reset covers the Volume parameter, the sound settings and the pitch, and
        // leaves the look alone.
        QCOMPARE(sound.params[Volume].value, 0.0);
        QCOMPARE(sound.sound, AudioFxSettings());
        QCOMPARE(sound.pitch, 0);
        QVERIFY(sound.curvedPath);
        QCOMPARE(sound.lut, QStringLiteral("film.cube"));
    }

    void extraParams()
    {
        Animation a;
        a.effects = {defaultFxEffect(0), defaultFxEffect(1)};
        const int id = effectParamId(1, 1, 0);
        QCOMPARE(a.param(id).value, 12.0);
        // Same address: param returns the stored parameter itself, not a copy of it.
        QCOMPARE(&a.param(id), &a.effects[1].params[0]);

        Animation copy = a;
        copy.extraParam(id).value = 33;
        QCOMPARE(copy.effects[1].params[0].value, 33.0);
        QCOMPARE(a.effects[1].params[0].value, 12.0);

        // A stale id reads zero and takes no writes.
        const int stale = effectParamId(5, 0, 0);
        // Slot 5 does not exist, as the record holds two effects. The write must leave no trace,
        // neither in the next stale read nor in slot 0, which is checked at the end.
        copy.extraParam(stale).value = 99;
        QCOMPARE(copy.extraParam(stale).value, 0.0);
        // The const reference selects the read-only overloads.
        const Animation& ro = copy;
        QCOMPARE(ro.extraParam(stale).value, 0.0);
        QCOMPARE(ro.param(effectParamId(0, 0, 9)).value, 0.0);
        QCOMPARE(ro.param(Scale).value, 100.0);
        // Unlike paramInfo, which clamps -1 to the first row, param reads zero for it.
        QCOMPARE(ro.param(-1).value, 0.0);
        QCOMPARE(copy.effects[0].params[0].value, 20.0);
    }

    void soundSettings()
    {
        QCOMPARE(soundFxParameters().size(), 42);
        AudioFxSettings s;
        QVERIFY(s.isNeutral());
        QVERIFY(writeAudioFxSettings(s).isEmpty());
        s.gate = -40; // off and without gain or pan: nothing to store
        QVERIFY(writeAudioFxSettings(s).isEmpty());
        s.trim = 3;
        const QJsonObject o = writeAudioFxSettings(s);
        // The fallback is true, so this passes only when "on" was actually written as false.
        QCOMPARE(o.value("on").toBool(true), false);
        QCOMPARE(o.value("trim").toInt(), 3);
        QCOMPARE(o.value("gate").toInt(), -40);
        // Values still at their default are left out, while the changed gate is now stored along
        // with trim.
        QVERIFY(!o.contains("ratio"));
        QCOMPARE(readAudioFxSettings(o), s);

        AudioFxSettings all;
        all.on = all.highPass = all.limiter = true;
        int i = 0;
        for (const SoundFxParameter& p : soundFxParameters())
            if (p.max > 1)
                p.set(all, p.max - (i++ % 2));
        QCOMPARE(readAudioFxSettings(writeAudioFxSettings(all)), all);

        // Out-of-range numbers are pulled to the nearest limit (50 to 0, -1000 to -100), 2.5 comes
        // back as the whole number 3, and a string where a number belongs reads as 1.
        const QJsonObject wild {{"on", true}, {"gate", 50}, {"ratio", 2.5}, {"pan", -1000}, {"hold", "x"}};
        const AudioFxSettings w = readAudioFxSettings(wild);
        QVERIFY(w.on);
        QCOMPARE(w.gate, 0);
        QCOMPARE(w.ratio, 3);
        QCOMPARE(w.pan, -100);
        QCOMPARE(w.hold, 1);
        // The counterpart of the neutral case above, where default settings are written as an
        // empty object.
        QCOMPARE(readAudioFxSettings(QJsonObject()), AudioFxSettings());
    }
};

// Runs on a core application without a GUI. The moc include after it is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestAnimation)
#include "tst_animation.moc"
