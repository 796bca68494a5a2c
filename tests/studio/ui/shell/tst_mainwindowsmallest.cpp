// The studio's main window made as narrow as a user can make it, under a
// window manager (openbox on a private 1366x800 screen), in each language,
// at its least height, a middle one and the screen's, and at a laptop's
// 1366 wide below its title and panel, its audio mixer
// holding strips in both its rows: it stops at its least width, and there
// every key, label and monitor line of the window shows its whole text on
// every page, neither cut at its end nor squeezed in height or cut at its
// foot; at the screen's height both rows of strips stand whole in view.
// The transitions column's keys hold every line of their names in letters
// a person reads, and its two clocks stand apart.
#include "common/look.h"
#include "studio/model/scene.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/sound/audiomixerpanel.h"
#include "studio/ui/sound/consolemeter.h"
#include "tests/support/shownwidgets.h"
#include "tests/support/studiowindow.h"
#include "tests/support/windowmanager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFontInfo>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <optional>
#include <tuple>

namespace {

QByteArray g_display; // empty: offscreen, no window manager

// The window's own area as the manager has it, once it stands still at `size`.
std::optional<QSize> managedSize(const QWidget *window, QSize size)
{
    QDeadlineTimer wait(15000);
    while (!wait.hasExpired()) {
        for (const testsupport::ManagedWindow &m : testsupport::managedWindows(g_display))
            if (m.id == window->winId() && m.viewable && m.area.size() == size)
                return m.area.size();
        QTest::qWait(50);
    }
    return std::nullopt;
}

// A scene whose layers carry sound: the mixer has a strip for each, beside
// the headphones', in two rows.
void soundScene(Database &db)
{
    const qint64 scene = db.addScene(QStringLiteral("Interview"));
    // Files that are not there: their strips stand all the same, saying so in their tips.
    const std::tuple<SourceKind, const char *, QString> layers[] = {
        {SourceKind::SceneMicrophone, "Presenter", QStringLiteral("silence")},
        {SourceKind::SoundFile, "Opening music", db.folder() + QStringLiteral("/opening.wav")},
        {SourceKind::VideoFile, "Report", db.folder() + QStringLiteral("/report.mp4")}};
    for (const auto &[kind, name, path] : layers) {
        Source layer;
        layer.kind = int(kind);
        layer.name = QString::fromLatin1(name);
        layer.path = path;
        db.addSource(scene, layer);
    }
}

// The screen as the manager shows it, for a person to look at, where
// JORV_WINDOW_PICTURES names a folder.
void keepPicture(QWidget *w, const QString &name)
{
    const QString folder = qEnvironmentVariable("JORV_WINDOW_PICTURES");
    if (!folder.isEmpty())
        w->screen()->grabWindow(0).save(QStringLiteral("%1/studio-%2.png").arg(folder, name));
}

// Where the transitions column squeezes what it shows: a key whose lines of
// letters need more than its height inside its frame, letters smaller than
// a person reads at a glance, or the two clocks drawn over each other.
QStringList squeezedTransitions(QWidget *window)
{
    constexpr int kFrame = 4; // a key's border and padding, above and below
    constexpr int kLeastLetters = 10;
    QStringList out;
    QWidget *column = window->findChild<QWidget *>(QStringLiteral("transitions"));
    if (!column)
        return {QStringLiteral("no transitions column")};
    for (QAbstractButton *key : column->findChildren<QAbstractButton *>()) {
        if (!key->isVisibleTo(window) || key->text().isEmpty())
            continue;
        const QFontMetrics fm(key->font());
        const int need = fm.height() * int(key->text().count(u'\n') + 1) + kFrame;
        if (need > key->height() || QFontInfo(key->font()).pixelSize() < kLeastLetters)
            out << QStringLiteral("%1  (%2 > %3, %4 px letters)")
                       .arg(key->text().replace(u'\n', u' '))
                       .arg(need)
                       .arg(key->height())
                       .arg(QFontInfo(key->font()).pixelSize());
    }
    const auto *live = column->findChild<QLabel *>(QStringLiteral("liveTimer"));
    const auto *clock = column->findChild<QLabel *>(QStringLiteral("clock"));
    if (!live || !clock)
        return out << QStringLiteral("no clocks");
    const auto drawn = [column](const QLabel *l) {
        const int letters = QFontMetrics(l->font()).height();
        const QRect r(l->mapTo(column, QPoint(0, 0)), l->size());
        return QRect(r.x(), r.center().y() - letters / 2, r.width(), letters);
    };
    if (drawn(live).intersects(drawn(clock)) || live->height() < QFontMetrics(live->font()).height())
        out << QStringLiteral("%1 over %2").arg(live->text(), clock->text());
    return out;
}

} // namespace

class TestMainWindowSmallest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setLookVariant(LookVariant::Studio);
        applyLook(qobject_cast<QApplication *>(qApp), false, false);
    }
    void smallestWindowReadsWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // Whether the mixer shows both its rows of strips whole, none to be scrolled to.
        QTest::addColumn<bool>("stripsInView");
        for (const char *code : {"en", "ru", "hy"}) {
            for (const int height : {MainWindow::kMinimumSize.height(), 700, 770}) {
                QTest::addRow("%s %d", code, height)
                    << QString::fromLatin1(code) << MainWindow::kMinimumSize.width() << height << (height >= 770);
            }
            QTest::addRow("%s 1366x740", code) << QString::fromLatin1(code) << 1366 << 740 << false;
        }
    }
    void smallestWindowReadsWhole()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, stripsInView);
        const QSize smallest(width, height);
        testsupport::StudioLanguage installed(language);
        testsupport::StudioWindow studio(soundScene);
        QVERIFY(studio.window);
        studio.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(studio.window.get()));
        // Narrower than the studio allows, as a user dragging its edge asks.
        studio.window->resize(width > MainWindow::kMinimumSize.width() ? width : 1024,
                              height > MainWindow::kMinimumSize.height() ? height : 600);
        QTRY_COMPARE_WITH_TIMEOUT(studio.window->size(), smallest, 10000);
        if (!g_display.isEmpty())
            QVERIFY(managedSize(studio.window.get(), smallest));
        // The splitters take their places once the window has settled.
        QTest::qWait(1500);
        const auto *mixer = studio.window->findChild<AudioMixerPanel *>();
        QVERIFY(mixer && mixer->isVisible());
        QCOMPARE(mixer->rowKeys(0).size() + mixer->rowKeys(1).size(), 4);
        QVERIFY(!mixer->rowKeys(1).isEmpty());
        if (stripsInView)
            for (const QWidget *strip : mixer->findChildren<QWidget *>(QStringLiteral("strip"))) {
                const StripName *name = strip->findChild<StripName *>();
                QVERIFY2(strip->visibleRegion() == QRegion(strip->rect()),
                         qPrintable(QStringLiteral("%1: %2 of its %3 high shown")
                                        .arg(name ? name->text() : QString())
                                        .arg(strip->visibleRegion().boundingRect().height())
                                        .arg(strip->height())));
            }
        keepPicture(studio.window.get(), QStringLiteral("%1-%2x%3").arg(language).arg(width).arg(height));
        QStringList cut;
        testsupport::forEachPage(studio.window.get(), [&cut, &studio](QWidget *part) {
            for (const testsupport::CutText &t : studio.cutTextsOf(part) + testsupport::cutInHeight(part))
                cut << QStringLiteral("%1  (%2 > %3)  [%4]").arg(t.text).arg(t.need).arg(t.room).arg(t.where);
        });
        cut << squeezedTransitions(studio.window.get());
        cut.removeDuplicates();
        for (const QString &line : cut)
            qInfo().noquote() << line;
        QCOMPARE(cut.size(), 0);
    }
};

int main(int argc, char **argv)
{
    return testsupport::runUnderManager(
        QSize(1366, 800),
        [&] {
            QApplication app(argc, argv);
            TestMainWindowSmallest test;
            return QTest::qExec(&test, argc, argv);
        },
        &g_display);
}

#include "tst_mainwindowsmallest.moc"
