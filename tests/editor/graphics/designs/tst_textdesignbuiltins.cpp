// The built-in text designs: the table, the folder writer and the list read
// back from the presets folder.
#include "editor/library/effectpack.h"
#include "editor/graphics/designs/textdesign.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace editor;

// Checks that the built-in table, the files written from it and the list read back describe the
// same 41 designs, numbered 00 to 40. Qt Test runs table() once for each row of table_data(). The
// slots that write files use their own temporary folders, so they do not depend on each other's
// output. readBack() also redirects the presets folder, a setting that outlives the call, and sets
// it again at its end.
class TestTextDesignBuiltIns : public QObject
{
    Q_OBJECT
private slots:
    void table_data();
    void table();
    void everyEntry();
    void telling();
    void writesTheFolder();
    void stopsAtAFailedWrite();
    void readBack();
};

// Samples both ends of the table and three places between; an id is its index padded to two
// digits, so index 9 goes with design-09.
void TestTextDesignBuiltIns::table_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::newRow("first") << 0 << "design-00"
                           << "Text";
    QTest::newRow("second") << 1 << "design-01"
                            << "Gold bar";
    QTest::newRow("long shadow") << 9 << "design-09"
                                 << "Long shadow";
    QTest::newRow("deep gold") << 25 << "design-25"
                               << "Deep gold 3D";
    QTest::newRow("last") << 40 << "design-40"
                          << "Hologram";
}

void TestTextDesignBuiltIns::table()
{
    QFETCH(int, index);
    QFETCH(QString, id);
    QFETCH(QString, name);
    const QList<TextDesign> table = TextDesign::builtInTable();
    // Comes before at(): a failed QCOMPARE leaves the method, so index 40 of the last row is not
    // looked up in a shorter table.
    QCOMPARE(table.size(), 41);
    QCOMPARE(table.at(index).id, id);
    QCOMPARE(table.at(index).name, name);
}

void TestTextDesignBuiltIns::everyEntry()
{
    const QList<TextDesign> table = TextDesign::builtInTable();
    for (const TextDesign &d : table) {
        QCOMPARE(d.author, QStringLiteral("Quennic"));
        QVERIFY(d.font.isEmpty());
        QVERIFY2(d.layers.size() >= 1 && d.layers.size() <= 4, qPrintable(d.id));
        for (const TextDesign::Layer &l : d.layers) {
            // Every field of the kind is held, formulas valid.
            QCOMPARE(l.values.size(), int(TextDesign::layerKind(l.kind)->fields.size()));
            for (const TextDesign::FieldValue &v : l.values)
                QVERIFY2(v.formula.isEmpty() || TextDesign::formulaError(v.formula).isEmpty(), qPrintable(v.formula));
        }
    }
}

void TestTextDesignBuiltIns::telling()
{
    // Held in a local because text and glow below are references into it.
    const QList<TextDesign> table = TextDesign::builtInTable();
    const TextDesign &text = table.at(0);
    QCOMPARE(text.layers.size(), 3);
    QCOMPARE(text.layers.at(0).values.value(QStringLiteral("blur")).value, 10.0);
    QCOMPARE(text.layers.at(2).kind, QStringLiteral("motion"));
    // Given no values, a layer holds the catalogue defaults.
    QCOMPARE(table.at(1).layers.at(1).values, TextDesign::readLayers(QStringLiteral("gradient")).values);
    QCOMPARE(table.at(1).layers.at(3).values.value(QStringLiteral("width")).value, 1.2);
    const TextDesign::Layer &glow = table.at(4).layers.at(0);
    const TextDesign::FieldValue strength = glow.values.value(QStringLiteral("strength"));
    // floor(t*12) steps twelve times per unit of t, so the random number holds between steps.
    // Scaled by 0.7 and raised by 0.3 it rounds to 0 or 1, giving 30 or 100: a draw of 0.2 becomes
    // 0.44 and gives 30, one of 0.5 becomes 0.65 and gives 100.
    QCOMPARE(strength.formula, QStringLiteral("30+70*round(rand(floor(t*12))*0.7+0.3)"));
    // A field with a formula also carries a number: the formula worked out at this sample, with i
    // left at its default.
    FormulaVars sample;
    sample.t = 2;
    sample.f = 50;
    sample.p = 0.5;
    sample.n = 6;
    QCOMPARE(strength.value, TextDesign::formulaValue(strength.formula, sample));
    QCOMPARE(table.at(9).layers.at(0).color, QColor(0, 0, 0, 150));
    QCOMPARE(table.at(9).layers.at(0).color2, QColor(0, 0, 0, 0));
    // A layer given no colour keeps its kind's.
    QCOMPARE(table.at(13).layers.at(0).color, QColor(0, 0, 0));
    QCOMPARE(table.at(39).layers.at(1).color, QColor(200, 20, 30, 50));
}

void TestTextDesignBuiltIns::writesTheFolder()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("presets/designs"));
    QVERIFY(QDir().mkpath(folder));
    // Both files are there before the write. design-77 fits the design name pattern but has no
    // table entry and must go; notes.jvbps has the same suffix and must stay.
    for (const char *name : {"design-77.jvbps", "notes.jvbps"}) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    QString why;
    QVERIFY2(TextDesign::writeNewFile(folder, &why), qPrintable(why));
    QStringList expected;
    // Two-digit padding keeps name order equal to number order, and notes sorts after the designs,
    // so the sorted listing can be compared as it stands.
    for (int k = 0; k <= 40; ++k)
        expected.append(QStringLiteral("design-%1.jvbps").arg(k, 2, 10, QLatin1Char('0')));
    expected.append(QStringLiteral("notes.jvbps"));
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), expected);
    // A folder not there yet is made.
    const QString fresh = dir.filePath(QStringLiteral("new/deeper/designs"));
    QVERIFY(TextDesign::writeNewFile(fresh, nullptr));
    QCOMPARE(QDir(fresh).entryList(QDir::Files).size(), 41);
}

// Shows that files are written in number order and that the first failure ends the run: 00 to 04
// remain as files, 05 is blocked and 06 is not made. What was written before the failure is not
// undone.
void TestTextDesignBuiltIns::stopsAtAFailedWrite()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("designs"));
    // A folder under a design's name cannot be replaced by its file.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/design-05.jvbps")));
    QString why;
    QVERIFY(!TextDesign::writeNewFile(folder, &why));
    QVERIFY2(why.startsWith(QStringLiteral("The file could not be written: ")), qPrintable(why));
    QVERIFY(why.size() > QStringLiteral("The file could not be written: ").size());
    for (int k = 0; k <= 4; ++k)
        QVERIFY(QFileInfo(folder + QStringLiteral("/design-%1.jvbps").arg(k, 2, 10, QLatin1Char('0'))).isFile());
    QVERIFY(!QFile::exists(folder + QStringLiteral("/design-06.jvbps")));
}

void TestTextDesignBuiltIns::readBack()
{
    QTemporaryDir dir;
    QVERIFY(TextDesign::writeNewFile(dir.filePath(QStringLiteral("designs")), nullptr));
    // The override names the parent; builtIns() looks in its designs subfolder.
    setPresetsFolderOverride(dir.path());
    const QList<TextDesign> list = TextDesign::builtIns();
    QCOMPARE(list.size(), 41);
    QCOMPARE(list.at(0).id, TextDesign::defaultId());
    // The id is made from the file name: design-07.jvbps becomes jorv:design-07, while the table
    // holds plain design-07.
    QCOMPARE(list.at(7).id, QStringLiteral("jorv:design-07"));
    QCOMPARE(list.at(7).name, QStringLiteral("Comic pop"));
    // The written file carries no id, and the same layers as the table.
    TextDesign table = TextDesign::builtInTable().at(7);
    QCOMPARE(list.at(7).layers, table.layers);
    // Kept while the folder path stays: a removed file is still listed.
    QVERIFY(QFile::rename(dir.filePath(QStringLiteral("designs/design-40.jvbps")),
                          dir.filePath(QStringLiteral("designs/design-40.JVBPS"))));
    QFile::remove(dir.filePath(QStringLiteral("designs/design-07.jvbps")));
    QCOMPARE(TextDesign::builtIns().size(), 41);
    // Another folder is read afresh; the suffix in any case counts.
    QTemporaryDir other;
    // QFile::copy() does not create missing folders.
    QVERIFY(QDir().mkpath(other.filePath(QStringLiteral("designs"))));
    QVERIFY(QFile::copy(dir.filePath(QStringLiteral("designs/design-40.JVBPS")),
                        other.filePath(QStringLiteral("designs/design-40.JVBPS"))));
    setPresetsFolderOverride(other.path());
    QCOMPARE(TextDesign::builtIns().size(), 1);
    QCOMPARE(TextDesign::builtIns().first().id, QStringLiteral("jorv:design-40"));
    // Both temporary folders are deleted on return, so the override must not go on naming one of
    // them.
    setPresetsFolderOverride(QString());
}

QTEST_MAIN(TestTextDesignBuiltIns)
#include "tst_textdesignbuiltins.moc"
