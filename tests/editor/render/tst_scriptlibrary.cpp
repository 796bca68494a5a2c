/*
 * Checks the built-in script tools on three levels: the table of tools and parameters, the
 * scripts' shared functions evaluated in a QJSEngine, and whole tools run on small pictures. The
 * table and the picture runs share one context(), while the functions are evaluated in the test's
 * own engine, filled once at the start from the same sources. Names are compared in English, so
 * the interface language is set before anything is loaded, and the one test that changes it sets
 * it back. Picture tests go through run(), which starts from a tool's default values and gives the
 * same picture for the same arguments, so results can be compared pixel for pixel, also between
 * threads.
 */
#include "editor/render/scripttools.h"

#include "editor/model/editorcontext.h"

#include <QtTest>

#include <thread>

using namespace editor;

namespace {

// The test's own services: built-in scripts only.
editor::EditorContext &context()
{
    // Built on the first call, which C++ makes thread-safe, and then shared by the worker threads
    // of the tests below.
    static editor::EditorContext c;
    return c;
}

// The values stand in the order of the tool's parameters, which is how runScriptTool receives
// them. The index has to be valid, since at() does not accept -1.
QList<double> defaults(int tool)
{
    QList<double> v;
    for (const ScriptParam &p : scriptTools(context()).tools.at(tool).params)
        v.append(p.value);
    return v;
}

// Red grows to the right, green downwards and blue along the diagonal, so a shift, turn or flip
// changes the pixels. At 320 by 180, pixel (160, 90) is (127, 127, 250). Each pixel is opaque.
QImage testPicture(int w = 320, int h = 180)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, (x + y) % 256));
    return image;
}

// Overrides replace the defaults from the first parameter on: {80, 1.5} sets a bounce's height and
// speed and leaves any others alone. Values beyond the tool's parameters are ignored.
bool run(const QString &id, QImage &picture, double seconds, double length, double u = 1.0,
         const QList<double> &overrides = {})
{
    const int tool = scriptToolIndex(context(), id);
    QList<double> v = defaults(tool);
    for (int i = 0; i < overrides.size() && i < v.size(); ++i)
        v[i] = overrides.at(i);
    // The 5 is the same in every call, so two runs differ only by what the test passes in.
    return runScriptTool(context(), tool, picture, v.constData(), int(v.size()), seconds, length, u, 5, nullptr);
}

} // namespace

class TestScriptLibrary : public QObject
{
    Q_OBJECT

    QJSEngine m_engine;

    // A thrown error comes back as text starting with "error: ", so a compare fails and shows the
    // message. Other results become strings too, which is why the tables below expect "true" and
    // "1".
    QString eval(const QString &expression)
    {
        const QJSValue v = m_engine.evaluate(expression);
        return v.isError() ? QStringLiteral("error: ") + v.toString() : v.toString();
    }

private slots:
    void initTestCase()
    {
        // Has to come before the first scriptTools() call, since the tests expect English names
        // and folders.
        qApp->setProperty("uiLanguage", QStringLiteral("en"));
        loadScripts(m_engine, scriptTools(context()).sources, nullptr);
    }

    // Walks the tools in order and checks that they come grouped by file, each file filling one
    // folder. Adding or removing a tool means changing both the total and the file's count.
    void registersEveryToolInItsFolder()
    {
        const ScriptTools &r = scriptTools(context());
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join(QLatin1Char('\n'))));
        QCOMPARE(r.tools.size(), 160);
        const QStringList folders {QStringLiteral("Motion"),           QStringLiteral("In and out"),
                                   QStringLiteral("Light and colour"), QStringLiteral("Overlays and weather"),
                                   QStringLiteral("Shapes and graphics"), QStringLiteral("Numbers and badges"),
                                   QStringLiteral("Advanced effects"), QStringLiteral("Expert effects"),
                                   QStringLiteral("Modern style")};
        QCOMPARE(r.folders, folders);
        const QStringList files {QStringLiteral("1-motion.js"),   QStringLiteral("2-in-and-out.js"),
                                 QStringLiteral("3-light-and-colour.js"), QStringLiteral("4-overlays.js"),
                                 QStringLiteral("5-shapes.js"),   QStringLiteral("6-numbers.js"),
                                 QStringLiteral("7-advanced.js"), QStringLiteral("8-expert.js"),
                                 QStringLiteral("9-modern.js")};
        // Runs parallel to files and folders and adds up to 160: tools 0 to 19 come from the first
        // file, 20 to 39 from the second, 40 to 54 from the third.
        const QList<int> counts {20, 20, 15, 15, 15, 15, 20, 20, 20};
        int at = 0;
        for (int f = 0; f < files.size(); ++f) {
            for (int k = 0; k < counts.at(f); ++k, ++at) {
                const ScriptTool &tool = r.tools.at(at);
                QCOMPARE(tool.file, files.at(f));
                QCOMPARE(tool.folder, folders.at(f));
                QVERIFY(!tool.name.isEmpty() && !tool.about.isEmpty());
                QVERIFY(!tool.afterMasks);
                QVERIFY(tool.params.size() <= kMaxScriptParams);
            }
        }
        // The common file leads the sources but is not in the list above, because no tool is
        // registered from it.
        QCOMPARE(r.sources.first().path, QStringLiteral(":/scripts/0-common.js"));
    }

    // The index is the parameter's place in the tool, the same place its value has in the lists
    // passed to run() and textsDrawn(). Reordering a script's parameters therefore breaks more
    // than these rows.
    void parameters_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("bounce height") << "bounce" << 0 << "Height" << 0.0 << 600.0 << 80.0 << 0 << " px";
        QTest::newRow("bounce speed") << "bounce" << 1 << "Speed" << 0.1 << 8.0 << 1.5 << 1 << " ×";
        QTest::newRow("fade length") << "fadeIn" << 0 << "Length" << 0.1 << 5.0 << 1.0 << 1 << " s";
        QTest::newRow("counter decimals") << "counter" << 6 << "Decimals" << 0.0 << 3.0 << 0.0 << 0 << "";
        QTest::newRow("counter to") << "counter" << 1 << "To" << -1000000.0 << 1000000.0 << 1000.0 << 0 << "";
        QTest::newRow("snow wind") << "snow" << 2 << "Wind" << -100.0 << 100.0 << 15.0 << 0 << " %";
        QTest::newRow("shatter turns") << "shatter" << 2 << "Turns" << 0.0 << 720.0 << 240.0 << 0 << " °";
    }

    void parameters()
    {
        QFETCH(QString, id);
        QFETCH(int, index);
        const int tool = scriptToolIndex(context(), id);
        // Checked before the at() below, which must not be given a negative index.
        QVERIFY(tool >= 0);
        const ScriptParam &p = scriptTools(context()).tools.at(tool).params.at(index);
        // QTEST compares with the named column of the current row, so those columns need no
        // QFETCH.
        QTEST(p.name, "name");
        QTEST(p.min, "min");
        QTEST(p.max, "max");
        QTEST(p.value, "value");
        QTEST(p.decimals, "decimals");
        QTEST(p.suffix, "suffix");
    }

    // A choice parameter stores the index of the chosen entry as its value: 0 would be "Brass", 1
    // is the second entry. A text parameter keeps its default in text instead.
    void choiceAndTextParameters()
    {
        const ScriptTool &money = scriptTools(context()).tools.at(scriptToolIndex(context(), QStringLiteral("money")));
        QCOMPARE(money.params.size(), 7);
        QCOMPARE(money.params.at(6).choices.size(), 5);
        QCOMPARE(money.params.at(5).choices.first(), QStringLiteral("Brass"));
        QCOMPARE(money.params.at(5).value, 1.0); // white
        const ScriptTool &title = scriptTools(context()).tools.at(scriptToolIndex(context(), QStringLiteral("kineticTitle")));
        QVERIFY(title.params.first().isText);
        QCOMPARE(title.params.first().text, QStringLiteral("MAKE IT MOVE"));
    }

    void sharedVocabulary_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("result");
        QTest::newRow("grouped") << "grouped(1234567.891, 2)" << "1 234 567.89";
        // The rounding carries over the decimal point: 2.996 to two places is 3.00, not 2.99 or
        // 2.100.
        QTest::newRow("grouped rounds up") << "grouped(2.996, 2)" << "3.00";
        QTest::newRow("grouped negative") << "grouped(-5, 0)" << "-5";
        QTest::newRow("pad") << "pad(7, 2)" << "07";
        // The sign is dropped and the fraction cut: -3.7 gives 3, where rounding would give 004.
        QTest::newRow("pad negative") << "pad(-3.7, 3)" << "003";
        // The picture is 200 wide and the margins are 20 and 30, so the right edge gives 200 - 20
        // = 180 and the top gives 30. In the next row the middle, 100,50, takes no notice of the
        // margins.
        QTest::newRow("place top right") << "placeOf(4, {w: 200, h: 100}, 20, 30).join(',')" << "180,30";
        QTest::newRow("place middle") << "placeOf(0, {w: 200, h: 100}, 20, 30).join(',')" << "100,50";
        QTest::newRow("colour clamped") << "colourOf(12)" << "#000000";
        // Alpha comes first, as Qt writes colours: 0.5 of 255 is 127.5, rounded to 128, which is
        // 80 in hex.
        QTest::newRow("colour with alpha") << "colourOf(1, 0.5)" << "#80ffffff";
        // 3725 s is 1 h, 2 min and 5 s. Below an hour the hours are left out unless the second
        // argument asks for them, as the next two rows show.
        QTest::newRow("clock") << "clockText(3725)" << "01:02:05";
        QTest::newRow("clock short") << "clockText(65)" << "01:05";
        QTest::newRow("clock hours") << "clockText(65, true)" << "00:01:05";
        QTest::newRow("money text") << "grouped(250000, 0) + ' ' + CURRENCIES[0]" << "250 000 ֏";
        QTest::newRow("rgba") << "rgba(255, 0, 16, 1)" << "#ffff0010";
        QTest::newRow("hsl red") << "hsl(360, 1, 0.5)" << "#ffff0000";
        QTest::newRow("pick falls back to en") << "__pick({en: 'a', ru: 'б'})" << "a";
        // Unclamped, 1 - (1 - t)^3 would give 2 at t = 2.
        QTest::newRow("ease clamps") << "ease.outCubic(2)" << "1";
        QTest::newRow("rnd repeats") << "rnd(3, 4) === rnd(3, 4) && rnd(3, 4) >= 0 && rnd(3, 4) < 1" << "true";
        // Turned by a quarter, a card has no width to show: card() has to return false and must
        // not call quad at all, which the counter n proves.
        QTest::newRow("card edge-on draws nothing")
            << "(function () { var n = 0; var r = card({ quad: function () { ++n; } }, {w: 100, h: 50}, {ay: PI / 2});"
               " return r + ':' + n; })()"
            << "false:0";
        QTest::newRow("card facing draws") << "card({ quad: function () {} }, {w: 100, h: 50}, {ay: 0.3})" << "true";
        QTest::newRow("round box") << "roundBox(0, 0, 100, 50, 10).length" << "56";
    }

    void sharedVocabulary()
    {
        QFETCH(QString, expression);
        QTEST(eval(expression), "result");
    }

    // Gathers every gap into one string, so a single run lists them all: "bounce.about" for a
    // missing description, "bounce.p1" for the name of the second parameter. An empty text counts
    // as missing because it is falsy in JavaScript.
    void everyTextHasThreeLanguages()
    {
        const QString bad = eval(QStringLiteral(
            "(function () { var bad = [];"
            "  function three(v) { return v && typeof v === 'object' && v.en && v.hy && v.ru; }"
            "  for (var i = 0; i < __defs.length; ++i) { var d = __defs[i];"
            "    ['name', 'about', 'folder'].forEach(function (k) { if (!three(d[k])) bad.push(d.id + '.' + k); });"
            "    (d.params || []).forEach(function (q, j) { if (!three(q.name)) bad.push(d.id + '.p' + j); }); }"
            "  return bad.join(', '); })()"));
        QVERIFY2(bad.isEmpty(), qPrintable(bad));
    }

    // Runs a definition's frame function on a stand-in picture that records the texts drawn.
    QString textsDrawn(const QString &id, const QString &values, double s, double len)
    {
        // The Proxy answers any property with a function that does nothing, so a tool may call
        // whatever drawing method it likes. measure() returns 10 because layout sums need a
        // number. Texts are joined with "|"; an unknown id draws none and gives an empty string.
        // arg() fills the lowest marker left, so s has to come before len.
        return eval(QStringLiteral(
            "(function () { var out = [];"
            "  var pic = new Proxy({}, { get: function (o, name) {"
            "    if (name === 'text') return function (s) { out.push(s); };"
            "    if (name === 'measure') return function () { return 10; };"
            "    return function () {}; } });"
            "  for (var i = 0; i < __defs.length; ++i) if (__defs[i].id === '%1')"
            "    __defs[i].frame(pic, %2, { s: %3, len: %4, w: 1920, h: 1080, u: 1, seed: 1 });"
            "  return out.join('|'); })()").arg(id, values).arg(s).arg(len));
    }

    // Each list holds the tool's parameters in order. The last value for money picks the currency,
    // whose sign goes after the number for 0 and before it for 1; the last value for counter is
    // the number of decimals.
    void countersShowTheirText()
    {
        QCOMPARE(textsDrawn(QStringLiteral("money"), QStringLiteral("[0, 250000, 3, 110, 0, 1, 0]"), 5, 5),
                 QStringLiteral("250 000 ֏"));
        QCOMPARE(textsDrawn(QStringLiteral("money"), QStringLiteral("[0, 250000, 3, 110, 0, 1, 1]"), 5, 5),
                 QStringLiteral("$250 000"));
        QCOMPARE(textsDrawn(QStringLiteral("percent"), QStringLiteral("[0, 100, 3, 110, 0, 1]"), 0, 5), QStringLiteral("0%"));
        QCOMPARE(textsDrawn(QStringLiteral("counter"), QStringLiteral("[0, 1000, 3, 110, 0, 1, 2]"), 3, 5),
                 QStringLiteral("1 000.00"));
        QCOMPARE(textsDrawn(QStringLiteral("countdownRing"), QStringLiteral("[5, 140, 0, 0]"), 0, 9), QStringLiteral("5"));
        // At 6 s a countdown from 5 has run out and stays at 0 instead of going negative.
        QCOMPARE(textsDrawn(QStringLiteral("countdownRing"), QStringLiteral("[5, 140, 0, 0]"), 6, 9), QStringLiteral("0"));
        // 3661.5 s is 1 h, 1 min and 1 s. The half second is 12.5 frames out of 25, cut to 12.
        QCOMPARE(textsDrawn(QStringLiteral("timecode"), QStringLiteral("[48, 2, 25]"), 3661.5, 4000),
                 QStringLiteral("01:01:01:12"));
    }

    // Asks only that each tool succeeds and keeps the picture's size, at the start, in between,
    // just before the end and exactly at the end of a 3 s clip. With 160 tools and five times that
    // is 800 runs, hence the small picture.
    void everyToolRunsAtEveryStage()
    {
        const ScriptTools &r = scriptTools(context());
        const QImage source = testPicture(160, 90);
        for (int i = 0; i < r.tools.size(); ++i) {
            for (double s : {0.0, 0.4, 1.5, 2.95, 3.0}) {
                QImage picture = source;
                QVERIFY2(run(r.tools.at(i).id, picture, s, 3.0),
                         qPrintable(QStringLiteral("%1 at %2 s").arg(r.tools.at(i).id).arg(s)));
                QCOMPARE(picture.size(), source.size());
            }
        }
    }

    // The 200 rows move up by 80, so rows 120 to 199 are left empty: row 100 is still white and
    // row 150 is clear.
    void bounceLiftsThePicture()
    {
        QImage picture(100, 200, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        QVERIFY(run(QStringLiteral("bounce"), picture, 1.0 / 3.0, 5, 1.0, {80, 1.5})); // sin(pi/2): full height
        QCOMPARE(qAlpha(picture.pixel(50, 100)), 255);
        QCOMPARE(qAlpha(picture.pixel(50, 150)), 0);
    }

    void fadeInStartsTransparent()
    {
        const QImage source = testPicture();
        QImage picture = source;
        QVERIFY(run(QStringLiteral("fadeIn"), picture, 0, 5));
        QCOMPARE(qAlpha(picture.pixel(10, 10)), 0);
        picture = source;
        // The default length is 1 s, so the fade is over here and must leave every pixel exactly
        // as it was.
        QVERIFY(run(QStringLiteral("fadeIn"), picture, 1.0, 5));
        QCOMPARE(picture, source);
    }

    void flickerRepeatsForTheSameSeed()
    {
        QImage a = testPicture(), b = testPicture();
        QVERIFY(run(QStringLiteral("flicker"), a, 0.37, 5));
        QVERIFY(run(QStringLiteral("flicker"), b, 0.37, 5));
        QCOMPARE(a, b);
        QImage c = testPicture();
        // The beat has 12 steps a second: 0.37 s lies in step 4 (4.44) and this time in step 5
        // (5.44).
        QVERIFY(run(QStringLiteral("flicker"), c, 0.37 + 1.0 / 12, 5)); // the next step of the beat
        QVERIFY(c != a);
    }

    // Halving the picture together with u, the scale passed to the tool, should leave the same
    // share covered with snow. The two pictures cannot match pixel for pixel, so their average red
    // is compared, allowing a quarter of difference.
    void snowScalesWithThePicture()
    {
        QImage full(400, 200, QImage::Format_ARGB32_Premultiplied), half(200, 100, QImage::Format_ARGB32_Premultiplied);
        full.fill(Qt::black);
        half.fill(Qt::black);
        QVERIFY(run(QStringLiteral("snow"), full, 1.2, 5, 1.0));
        QVERIFY(run(QStringLiteral("snow"), half, 1.2, 5, 0.5));
        auto litShare = [](const QImage &image) {
            qint64 sum = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    sum += qRed(image.pixel(x, y));
            return double(sum) / (image.width() * image.height());
        };
        QVERIFY(litShare(full) > 0);
        QVERIFY(qAbs(litShare(full) - litShare(half)) < 0.25 * litShare(full));
    }

    // The clip is only 0.05 s long and is drawn at its very end. The bar's edge has to lie between
    // columns 50 and 150 of 200, so it is neither empty nor full.
    void progressBarInAShortClip()
    {
        QImage picture(200, 100, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QVERIFY(run(QStringLiteral("progressBar"), picture, 0.05, 0.05));
        const QColor filled = picture.pixelColor(50, 95), empty = picture.pixelColor(150, 95);
        QVERIFY(filled.red() > 200 && filled.alpha() == 255);
        // The canvas was clear, so this alpha is the unfilled part's own; 0x55 is 85, and the 2
        // allows for rounding.
        QVERIFY(qAbs(empty.alpha() - 0x55) <= 2);
    }

    void shatterFliesOutAtTheEnd()
    {
        const QImage source = testPicture();
        QImage picture = source;
        QVERIFY(run(QStringLiteral("shatter"), picture, 1.0, 5));
        QCOMPARE(picture, source);
        // Continues on the same picture, which the compare above has just shown to equal the
        // source.
        QVERIFY(run(QStringLiteral("shatter"), picture, 5.0, 5));
        int visible = 0;
        // Alpha up to 8 out of 255 counts as gone, so faint traces at the edges of pieces do not
        // matter.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                visible += qAlpha(picture.pixel(x, y)) > 8;
        QCOMPARE(visible, 0);
    }

    void eightThreadsMatchOne()
    {
        const QStringList ids {QStringLiteral("bounce"),      QStringLiteral("spin"),    QStringLiteral("snow"),
                               QStringLiteral("progressBar"), QStringLiteral("counter"), QStringLiteral("shatter"),
                               QStringLiteral("kineticTitle"), QStringLiteral("confetti"), QStringLiteral("cube"),
                               QStringLiteral("tilt3d")};
        const QImage source = testPicture();
        // Gives 30 pictures, ten tools at three times each, in a fixed order, so that the lists
        // from different threads can be compared by index.
        auto renderAll = [&]() {
            QList<QImage> out;
            for (const QString &id : ids)
                for (double s : {0.2, 1.1, 2.7}) {
                    QImage picture = source;
                    run(id, picture, s, 3.0);
                    out.append(picture);
                }
            return out;
        };
        const QList<QImage> one = renderAll();
        // Sized before the threads start: each writes only its own entry and the list never grows
        // meanwhile, so no lock is needed.
        QList<QList<QImage>> results(8);
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&, i] { results[i] = renderAll(); });
        // No check may stand between starting and joining. A failing QVERIFY returns at once, and
        // destroying a std::thread that is not joined ends the program.
        for (std::thread &t : threads)
            t.join();
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(results.at(i).size(), one.size());
            for (int k = 0; k < one.size(); ++k)
                QVERIFY2(results.at(i).at(k) == one.at(k), qPrintable(QStringLiteral("thread %1 picture %2").arg(i).arg(k)));
        }
    }

    void threadsComeAndGo()
    {
        // each thread makes its own engine and leaves it behind safely when it ends
        const QImage source = testPicture();
        QImage reference = source;
        QVERIFY(run(QStringLiteral("snow"), reference, 1.0, 3.0));
        // The threads run one after another, each one finished and deleted before the next starts.
        for (int round = 0; round < 3; ++round) {
            QImage picture = source;
            bool ok = false;
            // The lambda writes to picture and ok by reference, so the thread must be done before
            // they are read or go out of scope. ok is checked outside because a QVERIFY inside
            // would return only from the lambda.
            QThread *thread = QThread::create([&] { ok = run(QStringLiteral("snow"), picture, 1.0, 3.0); });
            thread->start();
            QVERIFY(thread->wait(60000));
            delete thread;
            QVERIFY(ok);
            QCOMPARE(picture, reference);
        }
    }

    // Each language gets a new engine, loaded after the property is set, and m_engine keeps its
    // English state. "hy-AM" shows that a code with a region still finds the "hy" texts.
    void interfaceLanguage()
    {
        qApp->setProperty("uiLanguage", QStringLiteral("ru"));
        QJSEngine engine;
        loadScripts(engine, scriptTools(context()).sources, nullptr);
        QCOMPARE(engine.evaluate(QStringLiteral("__pick(FOLDER.motion)")).toString(), QStringLiteral("Движение"));
        qApp->setProperty("uiLanguage", QStringLiteral("hy-AM"));
        QJSEngine armenian;
        loadScripts(armenian, scriptTools(context()).sources, nullptr);
        QCOMPARE(armenian.evaluate(QStringLiteral("__pick(NAME.speed)")).toString(), QStringLiteral("Արագություն"));
        qApp->setProperty("uiLanguage", QStringLiteral("en"));
    }
};

// Tools that draw text need fonts, and those need a GUI application object, which QTEST_MAIN
// creates.
QTEST_MAIN(TestScriptLibrary)
#include "tst_scriptlibrary.moc"
