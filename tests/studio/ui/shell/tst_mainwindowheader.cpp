// The studio's header in a window as wide as a 1280x800 screen and at the
// window's least width, under a window manager (openbox on a private
// screen), in each language: every item
// of the header shows, the brand mark and wordmark at its left and the keys
// at its right within the window, and every key reads its whole text, the
// live and record keys in each of the texts they take on air and recording.
#include "common/look.h"
#include "studio/ui/onair/headerarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/widgets/clocktext.h"
#include "tests/support/shownwidgets.h"
#include "tests/support/studiowindow.h"
#include "tests/support/windowmanager.h"

#include <QApplication>
#include <QTest>

namespace {

QByteArray g_display; // empty: offscreen, no window manager

constexpr int kScreenWidth = 1280;

// Everything the header has, by object name, in the order it stands.
const char *const kItems[] = {"brandMark",   "versionKey",     "status",         "subscribe",
                              "serverButton", "partsButton",   "topSettings",    "information",
                              "outputSettings", "output",      "recordSettings", "record",
                              "liveSettings", "goLive"};

// A picture for a person to look at, where JORV_WINDOW_PICTURES names a folder.
void keepPicture(QWidget *header, const QString &language, const QString &name)
{
    const QString folder = qEnvironmentVariable("JORV_WINDOW_PICTURES");
    if (!folder.isEmpty())
        header->grab().save(QStringLiteral("%1/header-%2-%3.png").arg(folder, language, name));
}

} // namespace

class TestMainWindowHeader : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setLookVariant(LookVariant::Studio);
        applyLook(qobject_cast<QApplication *>(qApp), false, false);
    }
    void everyHeaderKeyShowsWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        for (const char *code : {"en", "ru", "hy"})
            for (const int width : {kScreenWidth, MainWindow::kMinimumSize.width()})
                QTest::addRow("%s %d", code, width) << QString::fromLatin1(code) << width;
    }
    void everyHeaderKeyShowsWhole()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        testsupport::StudioLanguage installed(language);
        testsupport::StudioWindow studio;
        QVERIFY(studio.window);
        MainWindow *w = studio.window.get();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->resize(width, 760);
        QTRY_COMPARE_WITH_TIMEOUT(w->width(), width, 10000);
        HeaderArea *header = w->header();
        QWidget *row = header->widget();
        QVERIFY(row);

        const auto missing = [w, row] {
            QStringList out;
            for (const char *name : kItems) {
                auto *item = row->findChild<QWidget *>(QString::fromLatin1(name));
                if (!item)
                    out << QStringLiteral("%1 (none)").arg(QLatin1String(name));
                else if (!item->isVisible())
                    out << QStringLiteral("%1 (hidden)").arg(QLatin1String(name));
                else if (!w->rect().contains(QRect(item->mapTo(w, QPoint(0, 0)), item->size())))
                    out << QStringLiteral("%1 (beyond the window: %2 + %3)").arg(QLatin1String(name)).arg(item->mapTo(w, QPoint(0, 0)).x()).arg(item->width());
            }
            return out;
        };
        // Cut across, or, set on lines, taller than the key.
        const auto cut = [row] {
            QStringList out;
            for (const testsupport::CutText &t : testsupport::cutTexts(row))
                out << QStringLiteral("%1  (%2 > %3)  [%4]").arg(t.text).arg(t.need).arg(t.room).arg(t.where);
            for (QPushButton *key : row->findChildren<QPushButton *>()) {
                const QString shown = key->property("shownText").toString();
                const int tall = QFontMetrics(key->property("shownFont").value<QFont>()).height()
                    * int(shown.count(u'\n') + 1);
                QStyleOptionButton opt;
                opt.initFrom(key);
                const int room = key->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, key).height();
                if (key->isVisible() && !shown.isEmpty() && tall > room)
                    out << QStringLiteral("%1  (%2 tall > %3)").arg(shown).arg(tall).arg(room);
            }
            return out;
        };
        // Idle, then as the broadcast connects and is on air, and while it records.
        const std::pair<const char *, std::function<void()>> states[] = {
            {"idle", [] {}},
            {"connecting", [header] { header->showAirLamp(StreamEncoder::Connecting); }},
            {"live", [header] { header->showAirLamp(StreamEncoder::Live); }},
            {"recording", [header] { header->recordKey()->setText(HeaderArea::tr("Stop %1").arg(elapsedClockText(0))); }},
            {"saving", [header] { header->recordKey()->setText(HeaderArea::tr("Saving...")); }},
        };
        for (const auto &[state, enter] : states) {
            enter();
            QCoreApplication::processEvents();
            QTRY_VERIFY2_WITH_TIMEOUT(missing().isEmpty(), qPrintable(QString::fromLatin1(state) + QStringLiteral(": ") + missing().join(QStringLiteral(", "))), 5000);
            const QStringList cutNow = cut();
            for (const QString &line : cutNow)
                qInfo().noquote() << state << line;
            QCOMPARE(cutNow.size(), 0);
            keepPicture(row, language, QStringLiteral("%1-%2").arg(width).arg(QLatin1String(state)));
        }
        header->showAirLamp(StreamEncoder::Idle);
    }
};

int main(int argc, char **argv)
{
    return testsupport::runUnderManager(
        QSize(kScreenWidth, 800),
        [&] {
            QApplication app(argc, argv);
            TestMainWindowHeader test;
            return QTest::qExec(&test, argc, argv);
        },
        &g_display);
}

#include "tst_mainwindowheader.moc"
