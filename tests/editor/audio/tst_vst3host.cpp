/*
 * Checks the plug-in host against real LADSPA and LV2 plug-ins installed on the machine, and skips
 * what is missing. The cases follow a plug-in's life: finding folders, scanning them, loading by
 * path and class id, setting values, saving and restoring state, and running sound. Parameter
 * values passed to the host are normalised to 0..1, while the plug-in's own units show up in
 * parameterText and in the editor's callbacks. Two cases run the same sound through an outside
 * program and compare the samples. The last one goes through a whole project and its renderer.
 */
#include "editor/audio/vst3host.h"
#include "editor/audio/wavfile.h"
#include "editor/render/renderer.h"
#include "platform/pluginformat.h"
#include "tests/support/mediafixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <random>

using namespace editor;

namespace {

// The LADSPA cases load this one library, and its absence skips the whole class.
const QString kDelay = QStringLiteral("/usr/lib/ladspa/delay.so");

// The fixed seed gives the same noise on each run. Both channels get the same value, so the left
// one alone can stand for the sound in a mono file.
std::vector<float> noise(int frames, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> u(-0.5f, 0.5f);
    std::vector<float> s(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i)
        s[size_t(2 * i)] = s[size_t(2 * i + 1)] = u(random);
    return s;
}

// Hands the floats over as raw bytes, four to a sample, which is the form toPcm16 takes.
QByteArray pcm16(const std::vector<float> &s)
{
    return toPcm16(QByteArray(reinterpret_cast<const char *>(s.data()), qsizetype(s.size() * 4)), QAudioFormat::Float);
}

// Divides by 32768, so -32768 becomes -1.0 and 32767 stays just below 1.0. An odd last byte is
// dropped by the integer division.
std::vector<float> floatsOf(const QByteArray &pcm)
{
    std::vector<float> out(size_t(pcm.size() / 2));
    const auto *p = reinterpret_cast<const int16_t *>(pcm.constData());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = p[i] / 32768.0f;
    return out;
}

} // namespace

class TstVst3Host : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A QSKIP in initTestCase skips every test of the class, the LV2 ones included.
        if (!QFile::exists(kDelay))
            QSKIP("the LADSPA example plug-ins (ladspa-sdk) are not installed");
    }

    void makerNames_data()
    {
        QTest::addColumn<QString>("maker");
        QTest::addColumn<QString>("shown");
        // The part that holds an address is cut off together with its brackets or comma.
        // Parentheses without an address stay, as the fourth row shows, and a maker that is only
        // an address becomes an empty name.
        QTest::newRow("angle brackets") << "Steve Harris <steve@plugin.org.uk>"
                                        << "Steve Harris";
        QTest::newRow("parentheses") << "Tom Szilagyi (tszilagyi@users.sourceforge.net)"
                                     << "Tom Szilagyi";
        QTest::newRow("bare, after a comma") << "Fons Adriaensen, fons@kokkinizita.net"
                                             << "Fons Adriaensen";
        QTest::newRow("no address") << "Richard Furse (LADSPA example plugins)"
                                    << "Richard Furse (LADSPA example plugins)";
        QTest::newRow("only an address") << "someone@example.org"
                                         << "";
    }

    void makerNames()
    {
        QFETCH(QString, maker);
        QFETCH(QString, shown);
        QCOMPARE(platform::makerName(maker), shown);
    }

    void formatsHaveNames()
    {
        QStringList names;
        for (const platform::PluginFormat *f : platform::pluginFormats())
            names.append(f->name());
        // The order is part of the check: pluginFormatNames joins the names in the same order as
        // the list.
        QCOMPARE(names, QStringList({"LADSPA", "LV2"}));
        QCOMPARE(pluginFormatNames(), QStringLiteral("LADSPA, LV2"));
    }

    void folders()
    {
        qputenv("LADSPA_PATH", "/opt/a:/opt/b");
        qputenv("LV2_PATH", "/opt/lv2");
        // The expected list has the LADSPA folders first, then LV2's, then the user's own. The
        // empty entry and the repeats of /opt/b and /x are dropped, but /OPT/A stays beside /opt/a
        // because paths are compared with regard to case.
        const QStringList folders = vst3Folders({"/opt/b", "", "/x", "/x", "/OPT/A"});
        // Cleared before the first QCOMPARE, which returns from the test when it fails and would
        // leave the variables set for later cases. The default folders checked at the end also
        // need them gone.
        qunsetenv("LADSPA_PATH");
        qunsetenv("LV2_PATH");
        QCOMPARE(folders, QStringList({"/opt/a", "/opt/b", "/opt/lv2", "/x", "/OPT/A"}));
        QVERIFY(vst3Folders({}).contains("/usr/lib/ladspa"));
    }

    void scan()
    {
        QStringList errors;
        const QList<Vst3Info> all = scanVst3({"/usr/lib/ladspa"}, &errors);
        QVERIFY(!all.isEmpty());
        // A LADSPA class id is the prefix "ladspa:" and the plug-in's number, so it can be looked
        // up without relying on the list's order.
        const auto delay =
            std::find_if(all.begin(), all.end(), [](const Vst3Info &i) { return i.cid == "ladspa:1043"; });
        QVERIFY(delay != all.end());
        QCOMPARE(delay->name, QStringLiteral("Simple Delay Line"));
        QCOMPARE(delay->vendor, QStringLiteral("Richard Furse (LADSPA example plugins)"));
        QCOMPARE(delay->path, kDelay);
        // Sorted by maker, then name, without regard to case.
        for (qsizetype i = 1; i < all.size(); ++i) {
            const int v = all[i - 1].vendor.compare(all[i].vendor, Qt::CaseInsensitive);
            QVERIFY(v < 0 || (v == 0 && all[i - 1].name.compare(all[i].name, Qt::CaseInsensitive) <= 0));
        }
        // A generator (white noise, no sound in) is not an effect.
        QVERIFY(std::none_of(all.begin(), all.end(), [](const Vst3Info &i) { return i.cid == "ladspa:1050"; }));
    }

    void vst3AndBrokenFiles()
    {
        // Four entries, each refused for its own reason: a .vst3 folder, an empty file with the
        // suffix in capitals, a .so that is no library, and a real library without a LADSPA entry.
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("A.vst3/Contents/x86_64-win"));
        QFile b(dir.filePath("B.VST3"));
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.close();
        QFile broken(dir.filePath("broken.so"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a library");
        broken.close();
        // A library that loads but is no effect of the standard that reads it.
        QVERIFY(QFile::copy(QStringLiteral("/usr/lib/x86_64-linux-gnu/libz.so.1"), dir.filePath("plain.so")));
        QStringList errors;
        QVERIFY(scanVst3({dir.path()}, &errors).isEmpty());
        // Sorted so that the checks below don't depend on the order in which the folder was read;
        // the wording then puts "The" before "This" before "VST".
        errors.sort();
        QCOMPARE(errors.size(), 4);
        QCOMPARE(errors.at(0),
                 QStringLiteral("The plug-in file could not be loaded: %1").arg(dir.filePath("broken.so")));
        QCOMPARE(errors.at(1), QStringLiteral("This is not a LADSPA plug-in: %1").arg(dir.filePath("plain.so")));
        QCOMPARE(errors.at(2),
                 QStringLiteral("VST 3 plug-ins cannot be loaded in this build: %1").arg(dir.filePath("A.vst3")));
        QCOMPARE(errors.at(3),
                 QStringLiteral("VST 3 plug-ins cannot be loaded in this build: %1").arg(dir.filePath("B.VST3")));
        QString why;
        // Loading directly gives the same messages as the scan for the same files.
        QVERIFY(!Vst3Instance::load(dir.filePath("plain.so"), "ladspa:1", false, &why));
        QCOMPARE(why, QStringLiteral("This is not a LADSPA plug-in: %1").arg(dir.filePath("plain.so")));
        QVERIFY(!Vst3Instance::load(dir.filePath("broken.so"), "ladspa:1", false, &why));
        QCOMPARE(why, QStringLiteral("The plug-in file could not be loaded: %1").arg(dir.filePath("broken.so")));
        // "CAFE" lacks the form of a LADSPA id and is refused as a class. "ladspa:999999" has the
        // form, but the library holds no such number, so it fails one step later with another
        // message.
        QVERIFY(!Vst3Instance::load(kDelay, "CAFE", false, &why));
        QCOMPARE(why, QStringLiteral("The plug-in's class is not valid."));
        QVERIFY(!Vst3Instance::load(kDelay, "ladspa:999999", false, &why));
        QCOMPARE(why, QStringLiteral("The plug-in could not be started."));
    }

    void parameters()
    {
        auto delay = Vst3Instance::load(kDelay, "ladspa:1043", true, nullptr);
        QVERIFY(delay);
        const QList<Vst3Param> params = delay->parameters();
        // The two control inputs only; the plug-in's audio ports are not listed as parameters.
        QCOMPARE(params.size(), 2);
        QCOMPARE(params.at(0).id, 0u);
        QCOMPARE(params.at(0).title, QStringLiteral("Delay (Seconds)"));
        QCOMPARE(params.at(0).stepCount, 0);
        QVERIFY(!params.at(0).readOnly);
        QCOMPARE(delay->controllerValue(0), 0.2); // the default, 1 s of 0..5
        // The text is in the plug-in's own units: 0.1 of the range 0..5 is 0.50 seconds.
        QCOMPARE(delay->parameterText(0, 0.1), QStringLiteral("0.50"));
        delay->setControllerValue(1, 1.0);
        const QByteArray state = delay->state();
        // The state goes to a second instance, so the value can only have come from the saved
        // bytes.
        auto again = Vst3Instance::load(kDelay, "ladspa:1043", false, nullptr);
        again->setState(state, {});
        QCOMPARE(again->controllerValue(1), 1.0);
    }

    void delayAgainstApplyplugin()
    {
        // delay_5s at {0: 0.1, 1: 1}: the input 0.5 s later, as the SDK's own host gives it.
        if (testsupport::findProgram("applyplugin").isEmpty())
            QSKIP("applyplugin is not installed");
        const int frames = 48000 * 2;
        // Rounded to 16 bits first, because the other program gets its input from a 16-bit file.
        // Both sides then start from the same samples, not from floats that only one of them could
        // hold.
        const std::vector<float> in = floatsOf(pcm16(noise(frames, 5)));
        std::vector<float> ours = in;
        auto delay = Vst3Instance::load(kDelay, "ladspa:1043", false, nullptr);
        delay->setParameter(0, 0.1);
        delay->setParameter(1, 1.0);
        // Blocks of 1920 frames, 50 in all, processed in place. The 24000-frame delay spans more
        // than twelve blocks, so the plug-in has to keep its memory between calls.
        for (int at = 0; at < frames; at += 1920)
            delay->process(ours.data() + 2 * at, std::min(1920, frames - at));
        for (int i = 0; i < frames; ++i) {
            // 0.1 of 5 s is 0.5 s, or 24000 frames at 48 kHz. With the second control at 1 none of
            // the undelayed sound comes through, so the first 24000 frames are silent.
            const float expected = i >= 24000 ? in[size_t(2 * (i - 24000))] : 0.0f;
            QVERIFY2(std::fabs(ours[size_t(2 * i)] - expected) < 1e-6, qPrintable(QString::number(i)));
            QCOMPARE(ours[size_t(2 * i + 1)], ours[size_t(2 * i)]);
        }
        QTemporaryDir dir;
        std::vector<float> mono(static_cast<size_t>(frames));
        for (int i = 0; i < frames; ++i)
            mono[size_t(i)] = in[size_t(2 * i)];
        QVERIFY(writeWavFile(dir.filePath("in.wav"), pcm16(mono), 48000, 1));
        QProcess p;
        // The program takes plain values: "0.5" is the delay in seconds that the host was given as
        // 0.1.
        p.start(testsupport::findProgram("applyplugin"),
                {dir.filePath("in.wav"), dir.filePath("out.wav"), kDelay, "delay_5s", "0.5", "1"});
        QVERIFY(p.waitForFinished(30000));
        QFile out(dir.filePath("out.wav"));
        QVERIFY(out.open(QIODevice::ReadOnly));
        const QByteArray bytes = out.readAll();
        // The samples begin 8 bytes after the "data" mark: four for the name and four for the
        // size. Searching for the mark avoids relying on a header of fixed length, and indexOf
        // gives -1 when it is absent.
        const qsizetype data = bytes.indexOf("data");
        QVERIFY(data > 0);
        const std::vector<float> peer = floatsOf(bytes.mid(data + 8));
        QVERIFY(peer.size() >= size_t(frames));
        double worst = 0;
        for (int i = 0; i < frames; ++i)
            worst = std::max(worst, double(std::fabs(peer[size_t(i)] - ours[size_t(2 * i)])));
        // One 16-bit step is 1/32768, about 0.00003, so the limit allows roughly three steps for
        // the rounding in the other program's file.
        QVERIFY2(worst < 1e-4, qPrintable(QString::number(worst)));
    }

    void lv2AgainstLv2file()
    {
        // An LV2 effect (swh's amplifier) found in the LV2 folders and run as lv2file runs it.
        const QString bundle = QStringLiteral("/usr/lib/lv2/amp-swh.lv2");
        if (!QFileInfo::exists(bundle) || testsupport::findProgram("lv2file").isEmpty())
            QSKIP("swh-lv2 and lv2file are not installed");
        const QList<Vst3Info> found = scanVst3({"/usr/lib/lv2"}, nullptr);
        // For an LV2 plug-in the path is the bundle folder, and the class id is the plug-in's URI,
        // which lv2file takes below.
        const auto amp =
            std::find_if(found.begin(), found.end(), [&bundle](const Vst3Info &i) { return i.path == bundle; });
        QVERIFY(amp != found.end());
        QVERIFY(amp->cid.startsWith("http://"));
        auto instance = Vst3Instance::load(amp->path, amp->cid, false, nullptr);
        QVERIFY(instance);
        const QList<Vst3Param> params = instance->parameters();
        QVERIFY(!params.isEmpty());
        const Vst3Param gain = params.first();
        QCOMPARE(gain.title, QStringLiteral("Amps gain (dB)"));
        const double normalised = 0.45;
        instance->setParameter(gain.id, normalised);
        // The host takes the normalised 0.45 and lv2file the plain number, so the value is turned
        // into text by the host itself and then passed on the command line.
        const QString plain = instance->parameterText(gain.id, normalised);
        const int frames = 48000;
        const std::vector<float> in = floatsOf(pcm16(noise(frames, 9)));
        std::vector<float> ours = in;
        // The whole second goes through in a single call, unlike the small blocks used for the
        // delay.
        instance->process(ours.data(), frames);
        QTemporaryDir dir;
        std::vector<float> mono(static_cast<size_t>(frames));
        for (int i = 0; i < frames; ++i)
            mono[size_t(i)] = in[size_t(2 * i)];
        QVERIFY(writeWavFile(dir.filePath("in.wav"), pcm16(mono), 48000, 1));
        QProcess p;
        p.start(testsupport::findProgram("lv2file"),
                {"-i", dir.filePath("in.wav"), "-o", dir.filePath("out.wav"), "-p",
                 QStringLiteral("gain:%1").arg(plain), amp->cid});
        QVERIFY(p.waitForFinished(30000));
        QFile out(dir.filePath("out.wav"));
        // A missing output file most often means that lv2file refused its arguments, so its error
        // output is shown as the reason.
        QVERIFY2(out.open(QIODevice::ReadOnly), qPrintable(p.readAllStandardError()));
        const QByteArray bytes = out.readAll();
        const qsizetype data = bytes.indexOf("data");
        QVERIFY(data > 0);
        const std::vector<float> peer = floatsOf(bytes.mid(data + 8));
        QVERIFY(peer.size() >= size_t(frames));
        double worst = 0;
        // The host's floats may go beyond 1 while a 16-bit file cannot, so they are clamped before
        // the comparison.
        for (int i = 0; i < frames; ++i)
            worst = std::max(worst, double(std::fabs(peer[size_t(i)] - std::clamp(ours[size_t(2 * i)], -1.0f, 1.0f))));
        QVERIFY2(worst < 2e-4, qPrintable(QString::number(worst)));
    }

    void lv2StateRoundTrip_data()
    {
        QTest::addColumn<QString>("bundle");
        QTest::addColumn<QString>("uri");
        QTest::addColumn<uint32_t>("id");
        // swh's amplifier keeps only control values; x42's balance has a state of its own.
        QTest::newRow("swh amplifier") << "/usr/lib/lv2/amp-swh.lv2"
                                       << "http://plugin.org.uk/swh-plugins/amp" << 0u;
        QTest::newRow("x42 balance") << "/usr/lib/lv2/balance.lv2"
                                     << "http://gareus.org/oss/lv2/balance" << 3u;
    }

    void lv2StateRoundTrip()
    {
        QFETCH(QString, bundle);
        QFETCH(QString, uri);
        QFETCH(uint32_t, id);
        if (!QFileInfo::exists(bundle))
            QSKIP("the plug-in is not installed");
        auto instance = Vst3Instance::load(bundle, uri, false, nullptr);
        QVERIFY(instance);
        instance->setControllerValue(id, 0.75);
        const QByteArray state = instance->state();
        // lilv's own text of the plug-in's state, with the control value by port symbol.
        QVERIFY2(state.contains("lv2:port") && state.contains("pset:value"), state.constData());
        auto again = Vst3Instance::load(bundle, uri, false, nullptr);
        // The plug-in's starting value must differ from 0.75, or the check after setState would
        // pass without anything being restored.
        QVERIFY(again->controllerValue(id) != 0.75);
        again->setState(state, {});
        QCOMPARE(again->controllerValue(id), 0.75);
        // Saving again after a restore gives the same bytes, so opening and saving a project
        // leaves the state as it was.
        QCOMPARE(again->state(), state);
        // Projects saved with the control values as JSON still open.
        auto older = Vst3Instance::load(bundle, uri, false, nullptr);
        // The older form maps the parameter's id to its plain value, not the normalised one. For
        // the balance control (-1..1) 0.75 is written as 0.5, under the key "3".
        older->setState(QStringLiteral("{\"%1\":%2}").arg(id).arg(instance->parameterText(id, 0.75)).toUtf8(), {});
        QCOMPARE(older->controllerValue(id), 0.75);
        // Text that is no state changes nothing.
        older->setState("@prefix broken", {});
        QCOMPARE(older->controllerValue(id), 0.75);
    }

    void lv2BundleInAUserFolder()
    {
        // A bundle outside LV2's own folders is listed from the folder the user added.
        const QString system = QStringLiteral("/usr/lib/lv2/amp-swh.lv2");
        if (!QFileInfo::exists(system))
            QSKIP("swh-lv2 is not installed");
        QTemporaryDir dir;
        const QString bundle = dir.filePath("mine/my-amp.lv2");
        QVERIFY(QDir().mkpath(bundle));
        for (const QString name : {"manifest.ttl", "plugin.ttl"}) {
            QFile in(system + "/" + name);
            QVERIFY(in.open(QIODevice::ReadOnly));
            // The trailing space in "swh:amp " limits the change to that whole name and leaves
            // longer names that begin with it alone.
            QByteArray text = in.readAll();
            // Its own plug-in name, so that it is not the installed one.
            text.replace("swh:amp ", "<http://example.invalid/my-amp> ").replace("\"Simple amplifier\"", "\"My amp\"");
            QFile out(bundle + "/" + name);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(text);
        }
        QVERIFY(QFile::copy(system + "/plugin-linux.so", bundle + "/plugin-linux.so"));
        const QList<Vst3Info> found = scanVst3({dir.filePath("mine")}, nullptr);
        // Exactly one result: the scan lists the given folder's bundle and adds nothing from the
        // installed ones.
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().cid, QStringLiteral("http://example.invalid/my-amp"));
        QCOMPARE(found.first().name, QStringLiteral("My amp"));
        QCOMPARE(found.first().path, bundle);
    }

    void editsInThePluginsEditor()
    {
        const QString bundle = QStringLiteral("/usr/lib/lv2/balance.lv2");
        if (!QFileInfo::exists(bundle))
            QSKIP("x42-plugins is not installed");
        // The third argument asks for an editor; without it editorView gives nothing, as the last
        // line of this test shows for the same plug-in.
        auto instance = Vst3Instance::load(bundle, "http://gareus.org/oss/lv2/balance", true, nullptr);
        QVERIFY(instance);
        QList<QPair<uint32_t, double>> edits;
        instance->onParameterEdited = [&edits](uint32_t id, double v) { edits.append({id, v}); };
        std::unique_ptr<platform::PluginView> view = instance->editorView();
        QVERIFY(view);
        // The balance control (-1..1) moved to 0.5 in the editor.
        view->onControlEdited(3, 0.5f);
        QCOMPARE(instance->controllerValue(3), 0.75);
        QCOMPARE(edits, (QList<QPair<uint32_t, double>>{{3u, 0.75}}));
        QVERIFY(!Vst3Instance::load(bundle, "http://gareus.org/oss/lv2/balance", false, nullptr)->editorView());
    }

    // What the plug-in's own side changes reaches the owner: a port its editor
    // writes as an edit and its end, a state it restores as changed values.
    void changesFromThePluginsOwnSide()
    {
        const QString bundle = QStringLiteral("/usr/lib/lv2/balance.lv2");
        const QString cid = QStringLiteral("http://gareus.org/oss/lv2/balance");
        if (!QFileInfo::exists(bundle))
            QSKIP("x42-plugins is not installed");
        auto instance = Vst3Instance::load(bundle, cid, true, nullptr);
        QVERIFY(instance);
        // A plain pointer for the callback to read through; instance keeps ownership and outlives
        // the calls made here.
        Vst3Instance *raw = instance.get();
        QStringList calls;
        instance->onParameterEdited = [&calls](uint32_t id, double v) {
            calls << QStringLiteral("edited %1 %2").arg(id).arg(v);
        };
        instance->onEditEnded = [&calls] { calls << QStringLiteral("ended"); };
        // Reads the value from inside the callback, so the test also shows that the new value is
        // in place before the owner is told.
        instance->onParametersChanged = [&calls, raw] {
            calls << QStringLiteral("changed %1").arg(raw->controllerValue(3));
        };
        std::unique_ptr<platform::PluginView> view = instance->editorView();
        QVERIFY(view);
        // The editor writes its balance port (-1..1) to 0.5.
        view->onControlEdited(3, 0.5f);
        // One edit and one end, in that order, and no "changed": an edit in the editor is reported
        // through its own callbacks alone.
        QCOMPARE(calls, QStringList({QStringLiteral("edited 3 0.75"), QStringLiteral("ended")}));
        calls.clear();
        // The plug-in's own state with the balance at -0.5 sets that port back.
        auto other = Vst3Instance::load(bundle, cid, false, nullptr);
        QVERIFY(other);
        // The normalised 0.25 stands for -0.5 on the port, since -1 + 0.25 * 2 = -0.5.
        other->setControllerValue(3, 0.25);
        const QByteArray state = other->state();
        QVERIFY(!state.isEmpty());
        instance->setState(state, {});
        // A restored state comes as a single "changed" and not as an edit, so the owner can tell
        // it from something the user did.
        QCOMPARE(calls, QStringList({QStringLiteral("changed 0.25")}));
        // The same state again changes nothing, and says nothing.
        calls.clear();
        instance->setState(state, {});
        QVERIFY2(calls.isEmpty(), qPrintable(calls.join(QLatin1Char(','))));
    }

    void mixRunsMasterSlot_data()
    {
        QTest::addColumn<bool>("inside");
        QTest::newRow("installed") << true;
        QTest::newRow("outside the folders") << false;
    }

    void mixRunsMasterSlot()
    {
        // A master slot of delay_5s delays the film's sound; the same library
        // copied outside the plug-in folders is never loaded.
        QFETCH(bool, inside);
        QTemporaryDir dir;
        const QString tone = dir.filePath("tone.wav");
        QVERIFY(testsupport::makeToneWav(tone, 500, 2.0, 0.5));
        QString library = kDelay;
        if (!inside) {
            // A plain copy of the library, so its location is the only thing that differs between
            // the two rows.
            library = dir.filePath("delay.so");
            QVERIFY(QFile::copy(kDelay, library));
        }
        Project p;
        p.fps = 25;
        Media m;
        m.path = tone;
        m.hasAudio = true;
        m.durationUs = 2000000;
        Clip c;
        c.media = p.addMedia(m);
        c.id = p.takeId();
        c.track = p.trackIds(1).first();
        // 50 frames at 25 fps are the tone's two seconds.
        c.length = 50;
        p.clips.append(c);
        PluginSlot slot;
        slot.path = library;
        slot.cid = "ladspa:1043";
        slot.name = "Simple Delay Line";
        // Pairs of parameter id and normalised value, the same setting as in
        // delayAgainstApplyplugin: 24000 frames of delay and no undelayed sound.
        slot.params = {{0, 0.1}, {1, 1.0}};
        p.master.plugins.append(slot);
        Renderer r(QSize(16, 16));
        r.setProject(p);
        std::vector<float> out(size_t(48000) * 2);
        r.mixSound(0, out.data(), 48000);
        float early = 0, late = 0;
        // Splits the left channel's peak at frame 23990, ten frames before the delayed sound
        // begins, so early covers only what comes before the delay has run out.
        for (int i = 0; i < 48000; ++i)
            (i < 23990 ? early : late) = std::max(i < 23990 ? early : late, std::fabs(out[size_t(2 * i)]));
        if (inside) {
            QCOMPARE(early, 0.0f);
            QVERIFY(late > 0.3f);
        } else {
            // The slot is passed over and the tone comes through at once; a library that isn't
            // accepted must not silence the film.
            QVERIFY(early > 0.3f);
        }
    }
};

// The include below brings in moc's output, which has to be compiled here because the Q_OBJECT
// class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TstVst3Host)
#include "tst_vst3host.moc"
