/*
 * Runs the colour self-test in-process and judges it by its printed lines, its exit code and the
 * file it leaves behind. The effect engine is installed once, before the tests that need it. One
 * test runs the mode twice on one folder, the other gives a shared helper the summary and file
 * name it needs to check a refusal.
 */
#include "editor/app/effectengine.h"
#include "editor/model/editorcontext.h"
#include "editor/selftest/colourtest.h"
#include "tests/editor/selftest/modefolderchecks.h"

#include <QtTest>

class TstColourTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyCheckHoldsTwice();
    void aForeignFileIsRefused();
};

namespace {

QStringList run(const QString &folder, int *code)
{
    return testsupport::modeLines(editor::colourTest, folder, code);
}

} // namespace

void TstColourTest::initTestCase()
{
    // The grade stages, as the program installs them at start.
    static editor::EditorContext context;
    // The context is static because the later tests run after this function has returned.
    editor::installEffectEngine(context);
}

void TstColourTest::everyCheckHoldsTwice()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("a/b"));
    int code = -1;
    const QStringList lines = run(folder, &code);
    // Nineteen checks and one summary line make 20.
    QCOMPARE(lines.size(), 20);
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^ok   "))).size(), 19);
    QVERIFY2(QRegularExpression(
                 QStringLiteral("^ok   matching brings the shot to the reference \\(\\d+\\.\\d from \\d+\\.\\d\\)$"))
                 .match(lines[13])
                 .hasMatch(),
             qPrintable(lines[13]));
    QCOMPARE(lines.last(), QStringLiteral("colour: all ok"));
    QCOMPARE(code, 0);

    bool size33 = false;
    // 35937 is 33 × 33 × 33, the lattice of a cube with 33 steps a side.
    QCOMPARE(testsupport::cubeLatticeLines(folder + QStringLiteral("/look.cube"), &size33), 35937);
    QVERIFY(size33);
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("look.cube")});

    // What the first run left is its own: the second run takes the folder again.
    int again = -1;
    QCOMPARE(run(folder, &again), lines);
    QCOMPARE(again, 0);
}

void TstColourTest::aForeignFileIsRefused()
{
    testsupport::checkForeignFileRefused(editor::colourTest, QStringLiteral("colour: 1 failed"),
                                         QStringLiteral("look.cube"));
}

QTEST_MAIN(TstColourTest)
#include "tst_colourtest.moc"
