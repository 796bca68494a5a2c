// The operator asks for a guest's link (the Pelmo key, "Add a guest to the
// scene", then "Show link" in the link's box) while the guest server still
// checks the network and films from the editor arrive in the inbox: the
// scenes are rebuilt while the menu and the box wait, round after round, and
// the studio stays up with every box shown.
#include "common/montagesidecar.h"
#include "studio/app/database.h"
#include "studio/app/editorlink.h"
#include "studio/guests/networkcheck.h"
#include "studio/guests/pelmo.h"
#include "studio/guests/pelmoserver.h"
#include "studio/ui/links/editorlinkarea.h"
#include "studio/ui/scenes/scenestatearea.h"
#include "studio/ui/shell/mainwindow.h"
#include "tests/studio/guests/guestpeers.h"
#include "tests/support/loadbound.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

namespace {

// One guest each round (the studio has eight).
constexpr int kRounds = 4;

QMessageBox *linkBox()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("videoCallBox") && top->isVisible())
            return qobject_cast<QMessageBox *>(top);
    return nullptr;
}

QAbstractButton *buttonOf(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *b : box->buttons())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

class TestMainWindowGuestLink : public QObject
{
    Q_OBJECT
private slots:
    void linkWhileFilmsArrive();
};

void TestMainWindowGuestLink::linkWhileFilmsArrive()
{
    testsupport::TempDataDir dir;
    // Routers and STUN servers that never answer: each network check takes its whole time.
    QUdpSocket silent;
    QVERIFY(silent.bind(QHostAddress::LocalHost, 0));
    const QByteArray peer = "127.0.0.1:" + QByteArray::number(silent.localPort());
    qputenv("JORV_TEST_SSDP", peer);
    qputenv("JORV_TEST_STUN", peer);
    qunsetenv("JORV_PELMO_BIND");
    const QString film = dir.filePath(QStringLiteral("film.mp4"));
    QVERIFY(testsupport::makeVideo(film, {}));
    QFile source(film);
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    const QString inbox = dir.subdir(QStringLiteral("inbox"));
    int sent = 0;
    const auto send = [&] {
        const QString name = QStringLiteral("film%1.mp4").arg(++sent);
        QFile f(QDir(inbox).filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        MontageSidecar s;
        s.title = name;
        s.file = name;
        s.duration = 1;
        s.created = QDateTime::currentDateTime().addSecs(sent - 100);
        QFile json(QDir(inbox).filePath(name + QStringLiteral(".json")));
        QVERIFY(json.open(QIODevice::WriteOnly));
        json.write(s.toBytes());
    };
    // Three old films wait in the inbox of a fresh studio.
    for (int i = 0; i < 3; ++i)
        send();

    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    guestpeers::writeLinks(QDir(dir.subdir(QStringLiteral("data"))).filePath(QStringLiteral("pelmo")),
                           QJsonObject{{QStringLiteral("port"), int(guestpeers::freePort())}});
    db.addSource(db.addScene(QStringLiteral("Live")), testsupport::solidLayer(Qt::darkGreen));
    db.setSetting(QStringLiteral("output/height"), 180);
    MainWindow w(&db);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    EditorLink link(&db);
    w.editorLink()->attachEditorLink(&link);
    QPushButton *pelmo = nullptr;
    for (QPushButton *b : w.findChildren<QPushButton *>())
        if (b->text() == QLatin1String("Pelmo"))
            pelmo = b;
    QVERIFY(pelmo);

    int boxes = 0;
    for (int round = 0; round < kRounds; ++round) {
        // A fresh check of the network each round, and films arriving during it.
        Pelmo::stop();
        pelmo::forgetGateway();
        pelmo::server().setNetworkStatus({});
        if (round == 0)
            link.attach(inbox);
        else
            QTimer::singleShot(100, [&] { send(); });
        // The scene in Preview gets the guest: the rundown's first.
        w.sceneState()->selectRow(0);
        bool chosen = false;
        // The menu runs its own loop once shown: it is clicked from there.
        QTimer chooser;
        chooser.setInterval(20);
        connect(&chooser, &QTimer::timeout, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            chooser.stop();
            for (QAction *a : menu->actions())
                if (a->text() == QLatin1String("Add a guest to the scene")) {
                    chosen = true;
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                    return;
                }
        });
        chooser.start();
        QTest::mouseClick(pelmo, Qt::LeftButton);
        QVERIFY(chosen);
        QVERIFY(QTest::qWaitFor([] { return linkBox() != nullptr; }, testsupport::boundUnderLoad(20000)));
        QMessageBox *box = linkBox();
        QAbstractButton *reveal = buttonOf(box, QStringLiteral("Show link"));
        QVERIFY(reveal);
        // The check outlasts the box's first wait: "Show link" waits for it again.
        pelmo::server().setNetworkStatus({});
        QTimer::singleShot(50, [&] { send(); });
        QTest::mouseClick(reveal, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([] { return linkBox() != nullptr; }, testsupport::boundUnderLoad(20000)));
        ++boxes;
        // The last film sent is in the editor's scene, rebuilt while the box is open.
        const QString last = QStringLiteral("film%1.mp4").arg(sent);
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (const Scene &scene : w.sceneState()->scenes())
                    for (const Source &layer : scene.sources)
                        if (layer.path.endsWith(last))
                            return true;
                return false;
            },
            testsupport::boundUnderLoad(20000)));
        while (QMessageBox *open = linkBox()) {
            open->done(QMessageBox::Close);
            QCoreApplication::processEvents();
        }
    }
    QCOMPARE(boxes, kRounds);
    Pelmo::stop();
}

QTEST_MAIN(TestMainWindowGuestLink)
#include "tst_mainwindowguestlink.moc"
