// `JorvEditor --makepresets`: the built-in packs sealed into a folder, which
// the studio then lists.

#include "editor/library/effectpack.h"
#include "studio/app/effectpacks.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QCryptographicHash>
#include <QDir>
#include <QtTest>

using namespace editor;

namespace {

// Maps each pack's file name to the SHA-256 of its contents. Subfolders are not searched, so
// designs/ stays out of the count. A file that cannot be opened is left out, which shows up as a
// short count.
QMap<QString, QByteArray> digests(const QString &folder)
{
    QMap<QString, QByteArray> out;
    for (const QFileInfo &f : QDir(folder).entryInfoList({"*.jvpxf"}, QDir::Files)) {
        QFile file(f.absoluteFilePath());
        if (file.open(QIODevice::ReadOnly))
            out.insert(f.fileName(), QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
    }
    return out;
}

} // namespace

class TestMakePresets : public QObject
{
    Q_OBJECT
private slots:
    void writesSealedPacksTheStudioLists();
    void unwritableFolderFails();
};

void TestMakePresets::writesSealedPacksTheStudioLists()
{
    testsupport::TempDataDir home;
    const QString folder = home.filePath("out/presets");
    const testsupport::ProgramRun first = testsupport::runProgram("JorvEditor", {"--makepresets", folder}, home);
    QCOMPARE(first.code, 0);
    QCOMPARE(first.out.trimmed(), QString("JORV presets written: 35"));
    const QMap<QString, QByteArray> before = digests(folder);
    QCOMPARE(before.size(), 35);
    QSet<QString> ids;
    for (const QString &name : before.keys()) {
        QFile f(folder + "/" + name);
        QVERIFY(f.open(QIODevice::ReadOnly));
        EffectPack p;
        QString why;
        QVERIFY2(EffectPack::fromBytes(f.readAll(), &p, &why), qPrintable(why));
        QVERIFY(p.id.startsWith("jorv:"));
        // The ids contain a colon, which Windows does not allow in file names, so a file cannot
        // simply be named after its id.
        QVERIFY(!name.contains(':'));
        ids.insert(p.id);
    }
    // A set drops duplicates, so 35 here means that no two files carry the same id.
    QCOMPARE(ids.size(), 35);
    // Beside the packs, exactly the built-in text designs, in table order.
    QStringList designs;
    // Numbers are padded to two digits, design-00 to design-40, so sorting by name gives these 41
    // names in numeric order.
    for (int k = 0; k <= 40; ++k)
        designs.append(QString("design-%1.jvbps").arg(k, 2, 10, QLatin1Char('0')));
    QCOMPARE(QDir(folder + "/designs").entryList(QDir::Files, QDir::Name), designs);

    const testsupport::ProgramRun again = testsupport::runProgram("JorvEditor", {"--makepresets", folder}, home);
    QCOMPARE(again.code, 0);
    const QMap<QString, QByteArray> after = digests(folder);
    // Keys are compared first because value() gives an empty digest for a missing file, which
    // would pass the difference check below.
    QCOMPARE(after.keys(), before.keys());
    for (const QString &name : before.keys())
        QVERIFY2(after.value(name) != before.value(name), qPrintable(name));

    // The studio reads the editor's packs.
    qputenv("JORV_EDITOR_EFFECTS", QFile::encodeName(folder));
    StudioContext context;
    context.setEffectPacksFolder(home.filePath("studio/effects"));
    const QList<EffectPacks::Pack> packs = studioEffectPacks(context);
    QCOMPARE(packs.size(), 35);
    QCOMPARE(packs.first().id.left(5), QString("jorv:"));
    // The variable belongs to the whole process, so it is removed before later tests run.
    qunsetenv("JORV_EDITOR_EFFECTS");
}

void TestMakePresets::unwritableFolderFails()
{
    testsupport::TempDataDir home;
    // A plain file stands where a folder is needed, so creating file/presets fails even for a user
    // whom permission bits do not stop.
    QFile blocker(home.filePath("file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const testsupport::ProgramRun run =
        testsupport::runProgram("JorvEditor", {"--makepresets", home.filePath("file/presets")}, home);
    QCOMPARE(run.code, 1);
    QVERIFY2(run.out.startsWith("FAIL "), qPrintable(run.out));
}

QTEST_GUILESS_MAIN(TestMakePresets)
#include "tst_makepresets.moc"
