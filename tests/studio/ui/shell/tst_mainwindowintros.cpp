// The main window's side of the intros on a fresh studio: the first intros
// stored, the window's rows played on air and its changes handed on.
#include "studio/app/database.h"
#include "studio/graphics/introwindow.h"
#include "studio/ui/graphics/introsarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

class TestMainWindowIntros : public QObject
{
    Q_OBJECT
private slots:
    void firstStartPlayAndChange();
};

void TestMainWindowIntros::firstStartPlayAndChange()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    db.addSource(db.addScene(QStringLiteral("Scene 1")), testsupport::solidLayer(Qt::red));
    MainWindow w(&db);
    auto *intros = w.findChild<IntroWindow *>();
    QVERIFY(intros);

    // The first start stores the two first intros in their JSON form.
    const QJsonArray stored = QJsonDocument::fromJson(db.setting("intro/items").toByteArray()).array();
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored[0].toObject().value("name").toString(), QStringLiteral("Opening"));
    QCOMPARE(stored[0].toObject().value("kind").toString(), QStringLiteral("intro"));
    QCOMPARE(stored[1].toObject().value("name").toString(), QStringLiteral("Closing"));
    QCOMPARE(stored[1].toObject().value("kind").toString(), QStringLiteral("outro"));
    QCOMPARE(stored[1].toObject().value("accent").toString(), QStringLiteral("#c62828"));
    QCOMPARE(stored[0].toObject().size(), 16);
    QVERIFY(db.setting("intro/made").toBool());

    // The main window reads the window's list.
    QCOMPARE(w.intros()->introItems().size(), 2);
    QCOMPARE(w.intros()->introItems()[1].name, QStringLiteral("Closing"));

    // A row asked for from the window goes on air and is shown there.
    emit intros->playRequested(0);
    QVERIFY(w.intros()->introPlaying());
    QCOMPARE(intros->playingIndex(), 0);
    emit intros->stopRequested();
    w.intros()->onIntroStateChanged(false);
    QCOMPARE(intros->playingIndex(), -1);

    // A change in the window is handed on to the calendar's names.
    QSignalSpy handed(w.intros(), &IntrosArea::introItemsChanged);
    intros->addIntro(33, QStringLiteral("News at nine"));
    QVERIFY(handed.count() >= 1);
    QCOMPARE(w.intros()->introItems().size(), 3);
    QCOMPARE(w.intros()->introItems()[2].name, QStringLiteral("Breaking news"));
}

QTEST_MAIN(TestMainWindowIntros)
#include "tst_mainwindowintros.moc"
