// What a new user sees of an import: the media panel comes forward with the
// new entry current, and a file named at start is imported or refused with a
// message saying what the editor expected.
#include "tests/editor/ui/windowfixture.h"

#include "editor/ui/shell/filesarea.h"
#include "editor/ui/shell/layoutsarea.h"
#include "editor/ui/shell/undoarea.h"
#include "editor/ui/timeline/mediaarea.h"
#include "editor/ui/timeline/medialibrary.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/projectbuilder.h"

#include <QDockWidget>
#include <QFile>
#include <QTest>

using namespace editor;

// Each test builds its own WindowFixture and makes its files in that fixture's directory, so no
// project or clip carries over from one test to the next. Qt Test feeds fileArgument from the rows
// of fileArgument_data.
class TstEditorImport : public QObject
{
    Q_OBJECT
private slots:
    void importBringsTheMediaPanelForward();
    void fileArgument_data();
    void fileArgument();
    void severalFileArguments();
};

namespace {

// A helper that returns a value cannot use QVERIFY, so a failed encode comes back as an empty
// path, which the callers have to check before they use it.
QString makeClip(const testsupport::TempDataDir &dir, const QString &name)
{
    testsupport::VideoSpec spec;
    spec.frames = 10;
    spec.withTone = true;
    const QString path = dir.filePath(name);
    return testsupport::makeVideo(path, spec) ? path : QString();
}

// The project holds a single media entry: the "project" row expects that count after opening, and
// severalFileArguments adds its two clips to it.
Project oneClip()
{
    Project p;
    testsupport::put(p, testsupport::addFile(p, 300), testsupport::V1, 0, 100);
    return p;
}

// Reads the media id kept under Qt::UserRole of the current item. With no current item the answer
// is 0, so comparing with a nonzero media id fails then too.
int currentTile(EditorWindow &w)
{
    const QListWidgetItem *item = w.panels()->mediaLibrary()->list()->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

} // namespace

void TstEditorImport::importBringsTheMediaPanelForward()
{
    WindowFixture f;
    f.w().show();
    f.w().standardLayout();
    QDockWidget *media = f.w().layoutsArea()->dock(QStringLiteral("media"));
    // The panel has to start hidden, or the check after the import would pass without the import
    // having opened anything.
    QVERIFY(media->isHidden());
    const QString first = makeClip(f.dir, QStringLiteral("first.mp4"));
    const QString second = makeClip(f.dir, QStringLiteral("second.mp4"));
    QVERIFY(!first.isEmpty() && !second.isEmpty());

    f.w().mediaArea()->importInBackground({first, second});
    // The import goes on after the call returns, so the project, panel and status may be read only
    // once isImporting has turned false. QTRY_VERIFY keeps the event loop running meanwhile.
    QTRY_VERIFY(!f.w().mediaArea()->isImporting());
    QCOMPARE(f.w().undoArea()->project().media.size(), 2);
    QVERIFY(!media->isHidden());
    // Of several new entries the first becomes current, not the last one added.
    QCOMPARE(currentTile(f.w()), f.w().undoArea()->project().media.constFirst().id);
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Imported: first.mp4, second.mp4"));

    // A file that cannot be read keeps its own notice.
    QFile bad(f.dir.filePath(QStringLiteral("bad.mp4")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("not a film");
    bad.close();
    // The first clip is imported a second time beside the unreadable file. It gets an entry of its
    // own and the bad file gets none, so the count goes from 2 to 3.
    f.w().mediaArea()->importInBackground({bad.fileName(), first});
    QTRY_VERIFY(!f.w().mediaArea()->isImporting());
    QCOMPARE(f.w().undoArea()->project().media.size(), 3);
    QVERIFY(f.w().bars()->statusText() != QStringLiteral("Imported: bad.mp4, first.mp4"));
    QVERIFY(!f.w().bars()->statusText().startsWith(QStringLiteral("Imported")));
    QCOMPARE(currentTile(f.w()), f.w().undoArea()->project().media.constLast().id);
}

// The rows set name against content: a clip called clip.bin is still imported, and cut.backup,
// whose text begins with a brace after two spaces, is refused as a damaged project and not as
// plain text. An empty status means the text is not compared.
void TstEditorImport::fileArgument_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // empty: a clip made by ffmpeg
    QTest::addColumn<bool>("opened");
    QTest::addColumn<int>("media");
    QTest::addColumn<QString>("status");

    QTest::newRow("media file") << "clip.mp4" << QByteArray() << true << 1 << "Imported: clip.mp4";
    QTest::newRow("media without a known suffix") << "clip.bin" << QByteArray() << true << 1 << "Imported: clip.bin";
    QTest::newRow("project") << "cut.jorvedit" << oneClip().writeDocument() << true << 1 << "";
    QTest::newRow("damaged project") << "cut.jorvedit" << QByteArray("{ \"clips\": ") << false << 0
                                     << "The project could not be read.";
    QTest::newRow("damaged project of another name") << "cut.backup" << QByteArray("  {") << false << 0
                                                     << "The project could not be read.";
    QTest::newRow("text") << "notes.txt" << QByteArray("shot list\n") << false << 0
                          << "notes.txt is not a JORV Editor project, and not a media file the editor can import.";
}

void TstEditorImport::severalFileArguments()
{
    WindowFixture f;
    f.w().show();
    const QString a = makeClip(f.dir, QStringLiteral("camA.mp4"));
    const QString b = makeClip(f.dir, QStringLiteral("camB.mp4"));
    QVERIFY(!a.isEmpty() && !b.isEmpty());
    const QString project = f.dir.filePath(QStringLiteral("cut.jorvedit"));
    {
        // The inner scope destroys the QFile, which writes out its buffer and closes it before the
        // editor reads the project.
        QFile file(project);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(oneClip().writeDocument());
    }
    const qsizetype before = oneClip().media.size();
    // The files come in whatever their order; the project is what they join.
    QVERIFY(f.w().mediaArea()->openFileArguments({a, project, b}));
    // The project stands second of the three arguments, yet it becomes the open file and both
    // clips end up in it: 1 entry of its own plus 2 makes 3.
    QCOMPARE(f.w().filesArea()->filePath(), project);
    QCOMPARE(f.w().undoArea()->project().media.size(), before + 2);
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Imported: camA.mp4, camB.mp4"));
}

void TstEditorImport::fileArgument()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, opened);
    QFETCH(int, media);
    QFETCH(QString, status);

    WindowFixture f;
    f.w().show();
    f.w().standardLayout();
    QString path = f.dir.filePath(name);
    if (bytes.isEmpty()) {
        // The clip is encoded under an .mp4 name and then renamed, so the row ending in .bin gets
        // real video under a name that does not tell it.
        const QString made = makeClip(f.dir, QStringLiteral("made.mp4"));
        QVERIFY(!made.isEmpty());
        QVERIFY(QFile::rename(made, path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QCOMPARE(f.w().mediaArea()->openFileArgument(path), opened);
    QCOMPARE(f.w().undoArea()->project().media.size(), media);
    if (!status.isEmpty())
        QCOMPARE(f.w().bars()->statusText(), status);
    // A refused file is also said in a message, once.
    QCOMPARE(f.asked.size(), opened ? 0 : 1);
    if (!opened)
        QCOMPARE(f.asked.constFirst().text, status);
    // The file stands in as the new project's media, not as its file.
    if (bytes.isEmpty()) {
        QVERIFY(f.w().filesArea()->filePath().isEmpty());
        QVERIFY(!f.w().layoutsArea()->dock(QStringLiteral("media"))->isHidden());
    }
}

QTEST_MAIN(TstEditorImport)
#include "tst_editorimport.moc"
