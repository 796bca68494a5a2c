/*
 * Writes a set of JavaScript tool files, some good and some deliberately broken, into a temporary
 * data folder, then checks what the script registry makes of them and how single frames run.
 * initTestCase prepares everything first; the later tests share one context and so see the same
 * registry, sources and error list. Many scripts paint a colour computed from what they were
 * given, so reading back one pixel shows which parameters, texts or times arrived. Failure tests
 * start from a plain blue picture: it must still be blue afterwards, and some then run the
 * "stillLoads" tool to show that scripts still work.
 */
#include "editor/render/scripttools.h"

#include "editor/model/editorcontext.h"

#include "common/translator.h"

#include <QtTest>

using namespace editor;

namespace {

// The test's own services: the user's script folder it points at.
editor::EditorContext &context()
{
    // Built on the first call, which comes from initTestCase, when the application object already
    // exists. Every test uses this one instance, so whatever a script leaves behind is visible to
    // the tests after it.
    static editor::EditorContext c;
    return c;
}

// The id must belong to a loaded tool: an unknown one gives index -1, which at() does not accept.
// Tests for dropped tools therefore compare scriptToolIndex with -1 instead of calling this.
const ScriptTool &toolById(const QString &id)
{
    return scriptTools(context()).tools.at(scriptToolIndex(context(), id));
}

// The size matters to callers: the width of 40 is read back as a colour in
// lengthIsNeverBelowTheTime, and the masked box is laid out inside 40 x 20. RGB32 has no alpha, so
// an alpha of 0 after a run can only come from the tool.
QImage blue()
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    return image;
}

// Runs a tool with its defaults, one value per parameter in the order declared, and returns
// whether the frame succeeded. The picture is changed in place. Like toolById, it needs an id that
// was loaded.
bool run(const QString &id, QImage &picture, double seconds = 1, double length = 5, const QStringList *texts = nullptr)
{
    const int tool = scriptToolIndex(context(), id);
    QList<double> v;
    for (const ScriptParam &p : scriptTools(context()).tools.at(tool).params)
        v.append(p.value);
    return runScriptTool(context(), tool, picture, v.constData(), int(v.size()), seconds, length, 1.0, 3, texts);
}

// QVERIFY returns from the function it stands in, so a file that cannot be opened marks the test
// as failed but does not by itself stop initTestCase. The file is flushed and closed when f goes
// out of scope, before the next one is written.
void writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

// User scripts live in "scripts" beside the My effects folder; the registry is
// built once, so this whole test runs against one prepared data folder.
class TestScriptTools : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;

private slots:
    // The order counts: the translator is installed and all files are on disk before the folder is
    // handed to the context, because a registry that is built once would not pick up later
    // changes. The file names start with letters that fix their loading order, which puts the good
    // file e-after.js behind all the broken ones.
    void initTestCase()
    {
        qApp->setProperty("uiLanguage", QStringLiteral("en"));
        // The program's own texts in Russian, while the scripts' texts stay English.
        auto *translator = new Translator(this);
        QVERIFY(translator->load(QStringLiteral("ru")));
        qApp->installTranslator(translator);
        QVERIFY(m_data.isValid());
        QDir(m_data.path()).mkpath(QStringLiteral("effects"));
        QDir(m_data.path()).mkpath(QStringLiteral("scripts"));
        const QString s = m_data.path() + QStringLiteral("/scripts/");
        // Reuses the id of a built-in tool with a different name, one parameter instead of two and
        // a red fill, so that a test can tell from each of these which definition won.
        writeFile(s + QStringLiteral("a-dup.js"),
                  "tool({ id: 'bounce', folder: 'Mine', name: 'My bounce', params: [{ name: 'Only' }],\n"
                  "       frame: function (pic) { pic.fill('#ff0000'); } });\n");
        // The first two statements are valid and the mistake stands on the third row, so the
        // reported position can be told apart from a default of 1.
        writeFile(s + QStringLiteral("b-syntax.js"), "var ok = 1;\nvar fine = 2;\nvar broken = ;\n");
        writeFile(s + QStringLiteral("c-tools.js"),
                  "tool({ id: 'nofolder', name: 'No folder', frame: function () {} });\n"
                  "tool({ id: 'params', folder: 'Mine', name: 'Params', params: [\n"
                  "  { name: 'N', value: 500 }, { name: 'C', choices: 'A|B|C', value: 7 }, { name: 'W', text: 'Hi' },\n"
                  "  { name: 'L', choices: { en: 'x|y', ru: 'икс|игрек' } }],\n"
                  "  frame: function (pic, p) { pic.fill(rgba(p[2].length * 10, p[0], 0, 1)); } });\n"
                  "tool({ id: 'len', folder: 'Mine', name: 'Len', frame: function (pic, p, t) { pic.fill(rgba(t.len * 10, t.s * 10, t.w, 1)); } });\n"
                  "tool({ id: 'loop', folder: 'Mine', name: 'Loop', frame: function (pic) { pic.fill('#ff0000'); for (;;) {} } });\n"
                  "tool({ id: 'catcher', folder: 'Mine', name: 'Catcher', frame: function (pic) {\n"
                  "  pic.fill('#00ff00'); for (;;) { try { for (;;) {} } catch (e) {} } } });\n"
                  "tool({ id: 'throws', folder: 'Mine', name: 'Throws', frame: function (pic) { pic.fill('#ff0000'); throw new Error('half way'); } });\n"
                  "tool({ id: 'throwsValue', folder: 'Mine', name: 'Throws a value', frame: function (pic) { pic.clear(); throw 5; } });\n"
                  "tool({ id: '', name: 'No id', frame: function () {} });\n"
                  "tool({ id: 'noname', frame: function () {} });\n"
                  "tool({ id: 'noframe', name: 'No frame' });\n"
                  "tool({ id: 'layer', folder: 'Mine', name: 'Layer', frame: function (pic) {\n"
                  "  masked(pic, 'm', [10, 5, 10, 10, 0], function () { pic.fill('#ff0000'); }); } });\n"
                  "var many = []; for (var i = 0; i < 20; ++i) many.push({ name: 'P' + i });\n"
                  "tool({ id: 'many', folder: 'Mine', name: 'Many', params: many, frame: function () {} });\n");
        // The tool call stands after the loop, so its id can be registered only if execution
        // somehow gets past it.
        writeFile(s + QStringLiteral("d-toplevel-loop.js"), "var a = 1;\nwhile (true) {}\ntool({ id: 'neverDefined', name: 'X', frame: function () {} });\n");
        // Code that runs only when the definitions are read back, after loading.
        writeFile(s + QStringLiteral("d2-late-loops.js"),
                  "var reads = 0;\n"
                  "tool({ get id() { if (++reads > 2) for (;;) {} return 'slowId'; }, folder: 'Mine', name: 'Slow id',\n"
                  "       frame: function () {} });\n"
                  "tool({ id: 'trap', folder: 'Mine', name: 'Trap', frame: function () {} });\n"
                  "Object.defineProperty(__frames, 'trap', { get: function () { for (;;) {} } });\n"
                  // Only a tool with 16 parameters fills p[15].
                  "Object.defineProperty(Array.prototype, '15', { set: function () { for (;;) {} }, configurable: true });\n");
        // The file has a single row, so the 7 in the expected message can only come from the
        // thrown object's own lineNumber. Turning the object into text would loop for ever, which
        // means the error report itself has to be guarded.
        writeFile(s + QStringLiteral("d3-throws-object.js"),
                  "throw { lineNumber: 7, toString: function () { for (;;) {} } };\n");
        // Clears the picture to transparent and takes no parameters, which makes it the probe used
        // after each stopped script: alpha 0 means that it really ran.
        writeFile(s + QStringLiteral("e-after.js"), "tool({ id: 'stillLoads', folder: 'Mine', name: 'Still loads', frame: function (pic) { pic.clear(); } });\n");
        writeFile(s + QStringLiteral("notes.txt"), "tool({ id: 'notAScript', name: 'X', frame: function () {} });\n");
        context().setScriptEffectsFolder(m_data.path() + QStringLiteral("/effects"));
    }

    // Files that fail to load stay in the source list too; only the .txt file is absent. The names
    // are in plain character order, where "d-" comes before "d2" because the hyphen sorts before
    // digits.
    void userFilesFollowTheBuiltInOnes()
    {
        const QList<ScriptSource> sources = scriptTools(context()).sources;
        // Paths starting with a colon are Qt resources, which is also how the loop below tells
        // built-in scripts from the user's files.
        QCOMPARE(sources.first().path, QStringLiteral(":/scripts/0-common.js"));
        QStringList user;
        for (const ScriptSource &s : sources)
            if (!s.path.startsWith(QLatin1Char(':')))
                user.append(QFileInfo(s.path).fileName());
        QCOMPARE(user, (QStringList {"a-dup.js", "b-syntax.js", "c-tools.js", "d-toplevel-loop.js", "d2-late-loops.js",
                                     "d3-throws-object.js", "e-after.js"}));
        QVERIFY(QFileInfo(sources.last().path).isAbsolute());
        QCOMPARE(scriptToolIndex(context(), QStringLiteral("notAScript")), -1);
    }

    // The two halves of a duplicate part ways: the listed file and parameters stay those of the
    // first definition, but the frame function is found by id, and the later call has replaced it.
    // The red pixel comes from a-dup.js.
    void duplicateIdKeepsTheBuiltInDefinition()
    {
        QVERIFY(scriptToolErrors(context()).contains(QStringLiteral("bounce: the id is used twice")));
        const ScriptTool &bounce = toolById(QStringLiteral("bounce"));
        QCOMPARE(bounce.file, QStringLiteral("1-motion.js"));
        QCOMPARE(bounce.params.size(), 2);
        QCOMPARE(bounce.params.first().name, QStringLiteral("Height"));
        // ... while the later frame function is the one that runs
        QImage picture = blue();
        QVERIFY(run(QStringLiteral("bounce"), picture));
        QCOMPARE(picture.pixelColor(5, 5), QColor(Qt::red));
    }

    // One broken file must give exactly one entry, in the form file, line, message. The "params"
    // tool is from c-tools.js, which loads after the broken file, so its presence shows that
    // loading went on.
    void syntaxErrorIsListedWithItsLine()
    {
        QStringList found;
        for (const QString &e : scriptToolErrors(context()))
            if (e.startsWith(QLatin1String("b-syntax.js:")))
                found.append(e);
        QCOMPARE(found.size(), 1);
        QVERIFY2(found.first().startsWith(QLatin1String("b-syntax.js:3: ")), qPrintable(found.first()));
        QVERIFY(found.first().contains(QLatin1String("SyntaxError")));
        QVERIFY(scriptToolIndex(context(), QStringLiteral("params")) >= 0);
    }

    void endlessLoopInAFileIsStoppedWhileLoading()
    {
        bool listed = false;
        for (const QString &e : scriptToolErrors(context()))
            listed = listed || e.startsWith(QLatin1String("d-toplevel-loop.js:"));
        QVERIFY(listed);
        QCOMPARE(scriptToolIndex(context(), QStringLiteral("neverDefined")), -1);
        QVERIFY(scriptToolIndex(context(), QStringLiteral("stillLoads")) >= 0);
    }

    // Covers script code that runs outside a file's own loading. The id getter of "slowId" answers
    // twice and loops from the third read on; the "trap" getter loops when its frame function is
    // looked up; the setter on index 15 loops when a sixteenth parameter is stored, which "many"
    // is long enough to reach.
    void loopsWhileReadingBackAreStopped()
    {
        // A file that throws an object whose text loops is listed with its line.
        bool thrown = false;
        for (const QString &e : scriptToolErrors(context()))
            thrown = thrown || e.startsWith(QLatin1String("d3-throws-object.js:7: "));
        QVERIFY2(thrown, qPrintable(scriptToolErrors(context()).join(QLatin1Char(10))));
        // The registry was built although reading one definition loops for ever ...
        QCOMPARE(scriptToolIndex(context(), QStringLiteral("slowId")), -1);
        QVERIFY(scriptToolIndex(context(), QStringLiteral("stillLoads")) >= 0);
        // ... and a frame function whose lookup loops leaves only that tool without one.
        QVERIFY(scriptToolIndex(context(), QStringLiteral("trap")) >= 0);
        QImage picture = blue();
        QVERIFY(!run(QStringLiteral("trap"), picture));
        QCOMPARE(picture.pixelColor(3, 3), QColor(Qt::blue));
        QImage next = blue();
        QVERIFY(run(QStringLiteral("stillLoads"), next));
        // blue() is opaque, so alpha 0 proves that the tool drew and did not merely report
        // success.
        QCOMPARE(qAlpha(next.pixel(3, 3)), 0);
        // Filling in the parameters runs script code too: a setter that loops is stopped.
        QImage many = blue();
        QVERIFY(!run(QStringLiteral("many"), many));
        QCOMPARE(many.pixelColor(3, 3), QColor(Qt::blue));
        QImage after = blue();
        QVERIFY(run(QStringLiteral("stillLoads"), after));
    }

    // The fallback folder name is one of the program's own texts, so it appears in Russian,
    // although the scripts' texts are picked in English.
    void missingFolderIsMyTools()
    {
        QCOMPARE(toolById(QStringLiteral("nofolder")).folder, QStringLiteral("Мои инструменты"));
        const QStringList folders = scriptToolFolders(context());
        // The index counts from 0, so eight folders come before this one. Adding or removing a
        // built-in folder ahead of it shifts the number here and in the next check.
        QCOMPARE(folders.indexOf(QStringLiteral("Modern style")), 8);
        QVERIFY(folders.indexOf(QStringLiteral("Мои инструменты")) > 8);
        QCOMPARE(toolById(QStringLiteral("nofolder")).file, QStringLiteral("c-tools.js"));
    }

    // A definition is dropped whole when its id, name or frame function is missing. Too many
    // parameters are handled differently: "many" declares 20 and is kept, with its list cut to
    // kMaxScriptParams.
    void definitionsWithoutIdNameOrFrameAreDropped()
    {
        QCOMPARE(scriptToolIndex(context(), QString()), -1);
        QCOMPARE(scriptToolIndex(context(), QStringLiteral("noname")), -1);
        QCOMPARE(scriptToolIndex(context(), QStringLiteral("noframe")), -1);
        QCOMPARE(toolById(QStringLiteral("many")).params.size(), kMaxScriptParams);
    }

    // Without a range of its own a number gets 0 to 100, so the default 500 becomes 100. Choices
    // are indexes: three of them give a maximum of 2, and the default 7 becomes 2. A text
    // parameter keeps its string apart and has the number 0, and choices given per language are
    // picked in English.
    void parameterKinds()
    {
        const QList<ScriptParam> params = toolById(QStringLiteral("params")).params;
        QCOMPARE(params.size(), 4);
        QCOMPARE(params.at(0).min, 0.0);
        QCOMPARE(params.at(0).max, 100.0);
        QCOMPARE(params.at(0).value, 100.0);
        QCOMPARE(params.at(1).choices, (QStringList {"A", "B", "C"}));
        QCOMPARE(params.at(1).max, 2.0);
        QCOMPARE(params.at(1).value, 2.0);
        QVERIFY(params.at(2).isText);
        QCOMPARE(params.at(2).text, QStringLiteral("Hi"));
        QCOMPARE(params.at(2).value, 0.0);
        QCOMPARE(params.at(3).choices, (QStringList {"x", "y"}));
    }

    // The script paints red as ten times the text's length and green as the first number. With
    // "Hi" that is 2 * 10 = 20, with "Hello" 5 * 10 = 50, and 1e9 arrives as 100 both times.
    void textsAndClampedValues()
    {
        const int tool = scriptToolIndex(context(), QStringLiteral("params"));
        QImage picture = blue();
        const double values[4] = {1e9, 1, 0, 0}; // a number beyond its range reaches the script clamped
        QVERIFY(runScriptTool(context(), tool, picture, values, 4, 0, 1, 1, 1, nullptr));
        QCOMPARE(picture.pixelColor(1, 1), QColor(20, 100, 0)); // default text "Hi"
        // Texts are matched by parameter position, so the third entry belongs to "W"; the entries
        // before it stand for parameters that are not texts. The list may be shorter than the
        // parameter list.
        const QStringList texts {QString(), QString(), QStringLiteral("Hello")};
        QVERIFY(runScriptTool(context(), tool, picture, values, 4, 0, 1, 1, 1, &texts));
        QCOMPARE(picture.pixelColor(1, 1), QColor(50, 100, 0));
    }

    // The call gives second 3 of a length of 2, and the script must see a length of 3. It paints
    // length * 10, seconds * 10 and the width, hence 30, 30 and 40.
    void lengthIsNeverBelowTheTime()
    {
        QImage picture = blue();
        QVERIFY(run(QStringLiteral("len"), picture, 3, 2));
        QCOMPARE(picture.pixelColor(1, 1), QColor(30, 30, 40));
        // The picture went in as RGB32: a successful run also changes its format.
        QCOMPARE(picture.format(), QImage::Format_ARGB32_Premultiplied);
    }

    void endlessLoopIsStoppedAndThePictureKept_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("plain loop") << "loop";
        QTest::newRow("loop that catches") << "catcher";
    }

    // Both tools fill the picture before they loop, so a blue pixel means that the half-done
    // drawing was thrown away. The second one catches inside an endless loop and starts again, so
    // stopping it must not depend on the script letting an exception through.
    void endlessLoopIsStoppedAndThePictureKept()
    {
        QFETCH(QString, id);
        QImage picture = blue();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!run(id, picture));
        // stopped by the watchdog: past its limit, far below a hang
        QVERIFY(clock.elapsed() >= kScriptTimeLimitMs);
        QVERIFY(clock.elapsed() < 20000);
        QCOMPARE(picture.pixelColor(3, 3), QColor(Qt::blue));
        QImage next = blue();
        QVERIFY(run(QStringLiteral("stillLoads"), next));
        QCOMPARE(qAlpha(next.pixel(3, 3)), 0);
    }

    void throwingRestoresThePicture_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("error") << "throws";
        QTest::newRow("plain value") << "throwsValue";
    }

    // Both tools change the picture before throwing. The second throws the number 5, which is no
    // Error object and has no message or line, and must still count as a failure.
    void throwingRestoresThePicture()
    {
        QFETCH(QString, id);
        QImage picture = blue();
        QVERIFY(!run(id, picture));
        QCOMPARE(picture.pixelColor(3, 3), QColor(Qt::blue));
    }

    // The box starts at 10, 5 and is 10 x 10, so it covers x from 10 to 20 and y from 5 to 15. The
    // point 15, 10 is its middle; the other two lie outside it on either side and must keep the
    // blue.
    void maskedLayerStaysInItsBox()
    {
        QImage picture = blue();
        QVERIFY(run(QStringLiteral("layer"), picture));
        QCOMPARE(picture.pixelColor(15, 10), QColor(Qt::red));
        QCOMPARE(picture.pixelColor(2, 2), QColor(Qt::blue));
        QCOMPARE(picture.pixelColor(30, 15), QColor(Qt::blue));
    }

    // Tries the index just below the valid range, the one just past its end, and a null picture
    // with a valid index. Each call must return false and leave the picture as it was.
    void badCallsFail()
    {
        QImage picture = blue();
        const double v = 0;
        QVERIFY(!runScriptTool(context(), -1, picture, &v, 1, 0, 1, 1, 0, nullptr));
        QVERIFY(!runScriptTool(context(), int(scriptTools(context()).tools.size()), picture, &v, 1, 0, 1, 1, 0, nullptr));
        QImage none;
        QVERIFY(!runScriptTool(context(), 0, none, &v, 1, 0, 1, 1, 0, nullptr));
        QCOMPARE(picture, blue());
        // A null value pointer is accepted here even with a count of 5, because this tool declares
        // no parameters that would need a value.
        QVERIFY(runScriptTool(context(), scriptToolIndex(context(), QStringLiteral("stillLoads")), picture, nullptr, 5, 0, 1, 1, 0, nullptr));
    }

    // Uses an engine of its own with an empty source list, so no user script takes part. An object
    // without the wanted language gives an empty string and not another language's text.
    void pickTextFallsBack()
    {
        QJSEngine engine;
        loadScripts(engine, {}, nullptr);
        const QJSValue pick = engine.globalObject().property(QStringLiteral("__pick"));
        QCOMPARE(pickText(pick, engine.toScriptValue(QStringLiteral("plain"))), QStringLiteral("plain"));
        QCOMPARE(pickText(pick, engine.evaluate(QStringLiteral("({ en: 'e', ru: 'р' })"))), QStringLiteral("e"));
        QCOMPARE(pickText(pick, engine.evaluate(QStringLiteral("({ ru: 'р' })"))), QString());
        QCOMPARE(pickText(pick, QJSValue(QJSValue::NullValue)), QString());
    }

    // Neither an empty path nor a folder that does not exist is an error; the list simply stays as
    // it was.
    void appendFolderSkipsMissingFolders()
    {
        QList<ScriptSource> sources;
        appendScriptFolder(sources, QString());
        appendScriptFolder(sources, m_data.path() + QStringLiteral("/nothing-here"));
        QVERIFY(sources.isEmpty());
    }
};

QTEST_MAIN(TestScriptTools)
#include "tst_scripttools.moc"
