// Effect pack files opened in the window: kept once in My effects and shown
// in the Presets library; files that are no pack are refused with a reason.
#include "tests/editor/ui/windowfixture.h"

#include "editor/library/effectpack.h"
#include "editor/library/effectslibrary.h"
#include "editor/library/myeffects.h"
#include "editor/ui/shell/filesarea.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace editor;

namespace {

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // An empty array still passes, since zero bytes written equals its size, so the empty-file row
    // gets a real file. The file closes on return, before the window reads it.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Serialised by EffectPack itself, so the bytes follow its current format. The name and id chosen
// here come back in the expected status text and in the drag key "pack:mine-zoom".
QByteArray packBytes()
{
    EffectPack p;
    p.id = QStringLiteral("mine-zoom");
    p.name = QStringLiteral("Zoom");
    p.video = true;
    p.anim.params[Opacity].value = 50;
    return p.toBytes();
}

} // namespace

class TstEditorWindowPacks : public QObject
{
    Q_OBJECT
private slots:
    void openingAPack_data();
    void openingAPack();
};

void TstEditorWindowPacks::openingAPack_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("status");
    const QByteArray pack = packBytes();
    QByteArray changed = pack;
    // Flips one bit of the middle byte: the length stays the same and the content is certain to
    // differ.
    changed[changed.size() / 2] = char(changed[changed.size() / 2] ^ 0x20);
    QTest::newRow("a pack") << pack << true
                            << "Zoom is in Presets under My effects: drag it onto a clip, or double-click it with the "
                               "clip selected";
    // The refused rows fix only the start of the status, the file's name and a colon; the wording
    // of the reason is left open.
    QTest::newRow("a changed pack") << changed << false << "pack.jvpxf: ";
    QTest::newRow("plain JSON") << QByteArray("{\"name\":\"x\"}") << false << "pack.jvpxf: ";
    QTest::newRow("an empty file") << QByteArray() << false << "pack.jvpxf: ";
}

void TstEditorWindowPacks::openingAPack()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, kept);
    QFETCH(QString, status);
    WindowFixture f;
    const QString folder = f.dir.filePath(QStringLiteral("effects"));
    // Set before the window opens, with its folder inside the fixture's directory.
    f.context->setMyEffects(MyEffects::at(folder));
    f.open();
    const QString path = f.dir.filePath(QStringLiteral("pack.jvpxf"));
    QVERIFY(writeBytes(path, bytes));

    QCOMPARE(f.w().panels()->addToMyEffects(path), kept);
    QVERIFY(f.w().bars()->statusText().startsWith(status));
    const std::shared_ptr<MyEffects> mine = f.context->myEffects();
    // A refused file must also leave nothing in the store.
    QCOMPARE(mine->installed().size(), kept ? 1 : 0);
    if (!kept)
        return;
    auto *library = f.w().findChild<EffectsLibrary *>(QStringLiteral("presets"));
    QVERIFY(library);
    QCOMPARE(library->currentFolder(), QStringLiteral("mypacks"));
    QCOMPARE(library->dragKey(0), QStringLiteral("pack:mine-zoom"));
    // Opened again, by the window's Open this time: still one.
    QVERIFY(f.w().filesArea()->openProject(path));
    // The second opening succeeds yet adds nothing, so both the store and the list stay at one.
    QCOMPARE(mine->installed().size(), 1);
    QCOMPARE(library->rowCount(), 1);
}

QTEST_MAIN(TstEditorWindowPacks)
#include "tst_editorwindowpacks.moc"
