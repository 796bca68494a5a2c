/*
 * Drives the effect packs window on temporary folders with packs sealed on the spot, and checks
 * what it lists, describes, applies and says. A test body first makes a Studio, which points both
 * pack folders into its temporary home, and then a window on its context. Packs are written to a
 * second folder, so addPackFile takes them from outside the studio's own. Applying runs through
 * the applyPack callback, which a test can replace. The markup test also looks at the painted
 * status line, as the label's string alone would not show how it is drawn.
 */
#include "studio/app/sealedpack.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/content/effectpackswindow.h"
#include "tests/support/wordreader.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// An effect pack as the editor writes it, marked with its format.
QString writePack(const QString &path, QJsonObject root)
{
    // The root is taken by value, so shared objects such as kKeyed stay without the mark.
    root.insert(QStringLiteral("format"), QStringLiteral("jorv-effect-pack"));
    QFile f(path);
    // A failed open or write gives an empty path. The file closes as the function returns, so a
    // caller that gets the path finds the whole pack on disk.
    if (!f.open(QIODevice::WriteOnly) || f.write(SealedPack::seal(root)) < 0)
        return {};
    return path;
}

struct Studio
{
    // Both folders are declared before the context, so they are deleted only after it is gone.
    QTemporaryDir home;
    QTemporaryDir outside;
    StudioContext context;
    Studio()
    {
        // The variable belongs to the whole process and outlives this struct; each new Studio
        // overwrites it. It has to be set before the test makes its window.
        qputenv("JORV_EDITOR_EFFECTS", QDir(home.path()).filePath(QStringLiteral("editor")).toUtf8());
        context.setEffectPacksFolder(QDir(home.path()).filePath(QStringLiteral("effects")));
    }
    QString pack(const QString &file, const QJsonObject &root)
    {
        return writePack(QDir(outside.path()).filePath(file), root);
    }
};

// The "key" entry is what the window describes as green screen. The author tells this pack from
// another one also called Green.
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
    void packNamedInMarkup_data();
    void packNamedInMarkup();
};

void TestEffectPacksWindow::emptyListCannotApply()
{
    Studio s;
    EffectPacksWindow w(s.context);
    auto *list = w.findChild<QListWidget *>("effectPacksList");
    // With no packs the list still holds one row, so its count is not the number of packs, and
    // applyRow(0) must refuse that row.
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
    // Sound and scale only, with no key: the pack is taken in, yet Apply stays off.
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
    // Same file name and same pack name as the first; only the key colour and the missing author
    // differ.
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
    // The first call succeeds; later ones fail and leave their reason in why.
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
    // Still true although the owner refuses: the result says that the row named a pack and the
    // owner was asked, while the outcome is read from the status.
    QVERIFY(w.applyRow(0));
    QCOMPARE(w.status(), QStringLiteral("There is no scene in Preview."));
    QCOMPARE(applied.size(), 2);
    // A row past the end returns false.
    QVERIFY(!w.applyRow(5));
}

void TestEffectPacksWindow::packNamedInMarkup_data()
{
    QTest::addColumn<QString>("name"); // %1 is a red picture on the local disk
    QTest::addColumn<QString>("words");
    QTest::newRow("a local picture") << "<img src=\"%1\" width=300>"
                                     << "img src|width=300";
    QTest::newRow("a red notice") << "<font color=red size=6>Licence expired</font>"
                                  << "font color|color=red size";
}

// A pack named in markup is named as its characters in the status line: no
// picture from the disk, no notice of its own.
void TestEffectPacksWindow::packNamedInMarkup()
{
    QFETCH(QString, name);
    QFETCH(QString, words);
    Studio s;
    QImage red(300, 200, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString picture = QDir(s.outside.path()).filePath(QStringLiteral("local.png"));
    QVERIFY(red.save(picture));
    // QString::arg prints a warning when the text has no place marker, so the red notice skips it.
    if (name.contains(QLatin1String("%1")))
        name = name.arg(picture);
    EffectPacksWindow w(s.context);
    QVERIFY(w.addPackFile(s.pack("named.jvpxf", {{"name", name}, {"fx", QJsonObject{{"key", "#00ff00"}}}})));
    QCOMPARE(w.status(), name + QStringLiteral(" is added."));
    auto *status = w.findChild<QLabel *>(QStringLiteral("effectPacksStatus"));
    const QImage shown = status->grab().toImage();
    // A loaded picture or an obeyed font colour would leave red here.
    QCOMPARE(testsupport::inkPixels(shown, shown.rect(), Qt::red, 60), 0);
    // Enlarged three times for the reading: a label of 200 x 20 is read at 600 x 60.
    const QImage large = shown.scaled(shown.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QString reading =
        testsupport::readInk(large, large.rect(), QColor(0x14, 0xc8, 0x5a), QStringLiteral("eng"), large.height(), 110);
    // Any of the tag's words read shows the markup drawn as characters.
    const QStringList any = words.split(QLatin1Char('|'));
    QVERIFY2(std::any_of(any.cbegin(), any.cend(),
                         [&reading](const QString &w) { return testsupport::readsAs(reading, w); }),
             qPrintable(reading));
}

// The Q_OBJECT class lives in this .cpp, so its moc output is included here, after the class is
// complete.
QTEST_MAIN(TestEffectPacksWindow)
#include "tst_effectpackswindow.moc"
