// The studio's folder scans over entries that are not plain files of the
// folder: a link to /dev/zero, a FIFO and a link out of the folder beside one
// real entry, for each reader. Each lists the real entry alone, never blocks
// on the FIFO, and this process's resident memory stays near its start.
#include "studio/app/backgrounds.h"
#include "studio/app/effectpacks.h"
#include "studio/app/sealedpack.h"
#include "studio/graphics/studio3d/studiolibrary.h"
#include "studio/graphics/weathermap.h"
#include "studio/model/studiocontext.h"
#include "tests/support/residentmemory.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTest>

#include <sys/stat.h>

namespace {

constexpr qint64 kMemoryRoomKib = 300 * 1024;

enum class Reader { EffectPacks, WeatherMaps, Backgrounds, Studios3D };

struct Scan
{
    QString folder;
    QString suffix;
    QByteArray real;                    // the real entry's bytes
    std::function<QStringList()> names; // what the reader lists, by file or pack name
};

Scan scanFor(Reader reader, const testsupport::TempDataDir &home, StudioContext &context)
{
    const QString data = home.subdir(QStringLiteral("data"));
    switch (reader) {
    case Reader::EffectPacks:
        context.setEffectPacksFolder(QDir(data).filePath(QStringLiteral("effects")));
        return {context.effectPacksFolder(), QStringLiteral(".jvpxf"),
                SealedPack::seal({{"format", "jorv-effect-pack"}, {"name", "Sunrise"}, {"fx", QJsonObject{}}}),
                [&context] {
                    QStringList out;
                    for (const EffectPacks::Pack &pack : studioEffectPacks(context))
                        out << pack.name;
                    return out;
                }};
    case Reader::WeatherMaps: {
        const QString folder = QDir(data).filePath(QStringLiteral("maps"));
        return {folder, QStringLiteral(".jvpmap"),
                SealedPack::seal(
                    {{"format", "jorv-map-pack"}, {"version", 1}, {"map", QJsonObject{{"id", "Sunrise"}}}}),
                [folder] { return WeatherMap::available({folder}); }};
    }
    case Reader::Backgrounds:
        context.setBackgroundsFolder(QDir(data).filePath(QStringLiteral("backgrounds")));
        return {context.backgroundsFolder(), QStringLiteral(".mp4"), QByteArray("not much of a film"), [&context] {
                    QStringList out;
                    for (const auto &[name, path] : backgroundVideoNames(context))
                        out << QFileInfo(path).completeBaseName();
                    return out;
                }};
    case Reader::Studios3D:
        return {StudioLibrary::studiosFolder(data), QStringLiteral(".glb"), QByteArray("glTF"), [data] {
                    QStringList out;
                    for (const QString &path : StudioLibrary::paths(data))
                        out << QFileInfo(path).completeBaseName();
                    return out;
                }};
    }
    return {};
}

} // namespace

class TestFolderReaders : public QObject
{
    Q_OBJECT
private slots:
    void plainFilesOnly_data();
    void plainFilesOnly();
};

void TestFolderReaders::plainFilesOnly_data()
{
    QTest::addColumn<int>("reader");
    QTest::newRow("effect packs") << int(Reader::EffectPacks);
    QTest::newRow("weather maps") << int(Reader::WeatherMaps);
    QTest::newRow("backgrounds") << int(Reader::Backgrounds);
    QTest::newRow("3D studios") << int(Reader::Studios3D);
}

void TestFolderReaders::plainFilesOnly()
{
    QFETCH(int, reader);
    testsupport::TempDataDir home;
    StudioContext context;
    const Scan scan = scanFor(Reader(reader), home, context);
    QVERIFY(QDir().mkpath(scan.folder));
    const auto entry = [&scan](const char *name) { return QDir(scan.folder).filePath(name + scan.suffix); };
    QFile real(entry("Sunrise"));
    QVERIFY(real.open(QIODevice::WriteOnly));
    real.write(scan.real);
    real.close();
    QFile outside(home.filePath(QStringLiteral("Outside") + scan.suffix));
    QVERIFY(outside.open(QIODevice::WriteOnly));
    outside.write(scan.real);
    outside.close();
    QVERIFY(QFile::link(outside.fileName(), entry("Outside")));
    for (int i = 0; i < 4; ++i)
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), entry(qPrintable(QStringLiteral("Zero%1").arg(i)))));
    QCOMPARE(::mkfifo(QFile::encodeName(entry("Wait")).constData(), 0600), 0);
    QVERIFY(QFile::link(entry("Wait"), entry("WaitLink")));

    const qint64 before = testsupport::residentKib();
    const QStringList names = scan.names();
    QVERIFY2(testsupport::residentKib() - before < kMemoryRoomKib,
             qPrintable(QStringLiteral("%1 KiB").arg(testsupport::residentKib() - before)));
    QVERIFY2(names.contains(QStringLiteral("Sunrise")), qPrintable(names.join(',')));
    for (const char *hostile : {"Outside", "Zero0", "Zero3", "Wait", "WaitLink"})
        QVERIFY2(!names.contains(QLatin1String(hostile)), hostile);
}

QTEST_MAIN(TestFolderReaders)
#include "tst_folderreaders.moc"
