#include "studio/app/sealedpack.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/content/effectpackswindow.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An effect pack as the editor writes it, marked with its format.
QString writePack(const QString &path, QJsonObject root)
{
    root.insert(QStringLiteral("format"), QStringLiteral("jorv-effect-pack"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(SealedPack::seal(root)) < 0)
        return {};
    return path;
}

struct Studio
{
    QTemporaryDir home;
    QTemporaryDir outside;
    StudioContext context;
    Studio()
    {
        qputenv("JORV_EDITOR_EFFECTS", QDir(home.path()).filePath(QStringLiteral("editor")).toUtf8());
        context.setEffectPacksFolder(QDir(home.path()).filePath(QStringLiteral("effects")));
    }
    QString pack(const QString &file, const QJsonObject &root)
    {
        return writePack(QDir(outside.path()).filePath(file), root);
    }
};

const QJsonObject kKeyed{{"name", "Green"}, {"author", "Ann"}, {"fx", QJsonObject{{"key", "#00ff00"}}}};

} // namespace

class TestEffectPacksWindow : public QObject
{
    Q_OBJECT
private slots:
    void emptyListCannotApply();
    void editorOnlyPackCannotApply();
    void sameFileNameKeepsBothPacks();
    void applyGoesThroughTheOwner();
};

void TestEffectPacksWindow::emptyListCannotApply()
{
    Studio s;
    EffectPacksWindow w(s.context);
    auto *list = w.findChild<QListWidget *>("effectPacksList");
    QCOMPARE(list->count(), 1);
    QVERIFY(!list->isEnabled());
    QVERIFY(w.description().isEmpty());
    QVERIFY(!w.findChild<QPushButton *>("effectPacksApply")->isEnabled());
    QVERIFY(!w.applyRow(0));
}

void TestEffectPacksWindow::editorOnlyPackCannotApply()
{
    Studio s;
    EffectPacksWindow w(s.context);
    QVERIFY(
        w.addPackFile(s.pack("move.jvpxf", {{"name", "Move"}, {"audio", true}, {"fx", QJsonObject{{"scale", 2}}}})));
    QCOMPARE(w.status(), QStringLiteral("Move is added."));
    QVERIFY(w.description().contains(QStringLiteral("Nothing in it is used by the studio.")));
    QVERIFY(w.description().contains(QStringLiteral("For JORV Editor: movement and picture effects, sound effects.")));
    QVERIFY(!w.findChild<QPushButton *>("effectPacksApply")->isEnabled());
}

void TestEffectPacksWindow::sameFileNameKeepsBothPacks()
{
    Studio s;
    EffectPacksWindow w(s.context);
    QVERIFY(w.addPackFile(s.pack("look.jvpxf", kKeyed)));
    QTemporaryDir other;
    const QString second = writePack(QDir(other.path()).filePath(QStringLiteral("look.jvpxf")),
                                     {{"name", "Green"}, {"fx", QJsonObject{{"key", "#0000ff"}}}});
    QVERIFY(w.addPackFile(second));
    QCOMPARE(w.packs().size(), 2); // the first is not overwritten
    const int row = w.currentRow();
    QVERIFY(row >= 0);
    QVERIFY(w.packs()[row].author.isEmpty()); // the one just added, found by its file
    QVERIFY(w.addPackFile(second));           // the same pack again adds nothing
    QCOMPARE(w.packs().size(), 2);

    // A refresh keeps the current pack by its file.
    const QString current = w.packs()[w.currentRow()].path;
    w.refresh();
    QCOMPARE(w.packs()[w.currentRow()].path, current);
}

void TestEffectPacksWindow::applyGoesThroughTheOwner()
{
    Studio s;
    EffectPacksWindow w(s.context);
    QVERIFY(w.addPackFile(s.pack("keyed.jvpxf", kKeyed)));
    QVERIFY(w.description().contains(QStringLiteral("The studio uses: green screen.")));
    QVERIFY(w.description().contains(QStringLiteral("By Ann")));
    QStringList applied;
    w.applyPack = [&applied](const EffectPacks::Pack &pack, QString *why) {
        applied << pack.name;
        if (applied.size() > 1) {
            *why = QStringLiteral("There is no scene in Preview.");
            return false;
        }
        return true;
    };
    QVERIFY(w.applyRow(0));
    QCOMPARE(w.status(), QStringLiteral("Green is on the scene in Preview."));
    QVERIFY(w.applyRow(0));
    QCOMPARE(w.status(), QStringLiteral("There is no scene in Preview."));
    QCOMPARE(applied.size(), 2);
    QVERIFY(!w.applyRow(5));
}

QTEST_MAIN(TestEffectPacksWindow)
#include "tst_effectpackswindow.moc"
