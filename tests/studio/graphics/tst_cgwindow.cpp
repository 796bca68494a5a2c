/*
 * Drives the graphics window and its sheet canvas as a user would, with mouse, keys and editors,
 * then checks the page data, the widgets or the pixels. Some canvas tests hand a CgCanvas a page
 * of their own, which it changes in place; window tests build a CgWindow on settings held in
 * memory and read the outcome mostly through its desk(). The settings are declared before the
 * window, because closing it writes pending edits there; tests of saving close one window and open
 * another on the same settings. Many widgets are found by object name through child(), so those
 * names must stay stable.
 */
#include "studio/graphics/cgwindow.h"

#include "studio/graphics/cgcanvas.h"
#include "tests/support/memorysettings.h"
#include "tests/support/packfixtures.h"
#include "studio/model/studioclock.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

using testsupport::MemorySettings;

template<typename T>
T *child(QWidget &w, const char *name)
{
    return w.findChild<T *>(QString::fromLatin1(name));
}

} // namespace

class TestCgWindow : public QObject
{
    Q_OBJECT
private slots:
    void snapping_data();
    void snapping();
    void pageRectOfASheet();
    void checkerboardHasNoSeam_data();
    void checkerboardHasNoSeam();
    void clickOnEmptySheetDeselects();
    void lockedObjectsStayPut();
    void editorsFollowTheKind();
    void keysThatWouldMoveNothingAreGreyed();
    void mapChoiceOffersEveryMap();
    void editsGoToTheObject();
    void editsSurviveAQuickQuit();
    void stripShowsAndTakes();
    void plainPageNames();
    void thumbnailsFollowTheFields_data();
    void thumbnailsFollowTheFields();
};

void TestCgWindow::snapping_data()
{
    QTest::addColumn<QRectF>("press");
    QTest::addColumn<QPointF>("delta");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("line");
    QTest::addColumn<QRectF>("expected");
    const int move = int(CgCanvas::Drag::Move);
    // The sheet is 1920 x 1080, so its centre lines are x = 960 and y = 540. Here the moved box
    // starts at 905 with its centre at 955; 5 short of the line, it is pushed on to 910.
    QTest::newRow("centre 955 snaps") << QRectF(800, 100, 100, 50) << QPointF(105, 0) << move << false
                                      << QRectF(910, 100, 100, 50);
    // Centre 952 is 8 away and stays; the rows below with 7 still snap, so the limit lies between.
    QTest::newRow("centre 952 stays") << QRectF(800, 100, 100, 50) << QPointF(102, 0) << move << false
                                      << QRectF(902, 100, 100, 50);
    QTest::newRow("centre y snaps") << QRectF(100, 500, 50, 50) << QPointF(0, 17) << move << false
                                    << QRectF(100, 515, 50, 50);
    QTest::newRow("left 7 snaps") << QRectF(100, 100, 50, 50) << QPointF(-93, 0) << move << false
                                  << QRectF(0, 100, 50, 50);
    QTest::newRow("left -7 snaps") << QRectF(100, 100, 50, 50) << QPointF(-107, 0) << move << false
                                   << QRectF(0, 100, 50, 50);
    QTest::newRow("right edge snaps") << QRectF(1700, 100, 200, 50) << QPointF(15, 0) << move << false
                                      << QRectF(1720, 100, 200, 50);
    // The top comes to 5, within reach of 0, yet stays: vertically the centre snaps but this edge
    // does not.
    QTest::newRow("top does not snap") << QRectF(100, 100, 50, 50) << QPointF(0, -95) << move << false
                                       << QRectF(100, 5, 50, 50);
    // 310.5 goes up to 311 and 297.6 to 298: a move ends on whole units.
    QTest::newRow("rounded move") << QRectF(300, 300, 50, 50) << QPointF(10.5, -2.4) << move << false
                                  << QRectF(311, 298, 50, 50);
    // The corner is pulled from 100, 100 to 180, 190, beyond the opposite one at 150, 140. A box
    // may not turn inside out, so it stays at the pointer with the least size, 4 x 4.
    QTest::newRow("box corner past the other") << QRectF(100, 100, 50, 40) << QPointF(80, 90)
                                               << int(CgCanvas::Drag::TopLeft) << false << QRectF(180, 190, 4, 4);
    // The right end goes from 150 to 70, left of the start at 100, and the width becomes -30. A
    // line keeps this sign, as it tells which way it runs.
    QTest::newRow("line may turn") << QRectF(100, 100, 50, 40) << QPointF(-80, 0)
                                   << int(CgCanvas::Drag::BottomRight) << true << QRectF(100, 100, -30, 40);
}

void TestCgWindow::snapping()
{
    QFETCH(QRectF, press);
    QFETCH(QPointF, delta);
    QFETCH(int, mode);
    QFETCH(bool, line);
    QTEST(CgCanvas::dragged(press, delta, CgCanvas::Drag(mode), line), "expected");
}

void TestCgWindow::pageRectOfASheet()
{
    CgCanvas canvas;
    canvas.resize(700, 500);
    // A margin of 10 leaves 680 across, and 680 x 9 / 16 = 382.5 high; the rest of the height is
    // shared above and below.
    QCOMPARE(canvas.pageRect(), QRectF(10, (500 - 382.5) / 2, 680, 382.5));
}

void TestCgWindow::checkerboardHasNoSeam_data()
{
    QTest::addColumn<QSize>("size");
    // A square is 1/48 of the page's width: 680 / 48 = 14.17. Such edges fall inside pixels, where
    // smoothed neighbours could let the sheet show through.
    QTest::newRow("700x500: squares of 14.17 px") << QSize(700, 500);
    QTest::newRow("1000x620: squares of 20.42 px") << QSize(1000, 620);
    QTest::newRow("480x270, the smallest") << QSize(480, 270);
}

// Along a row and a column inside the page, clear of the guides: only the
// two squares' colours, never the sheet's dark between them.
void TestCgWindow::checkerboardHasNoSeam()
{
    QFETCH(QSize, size);
    CgCanvas canvas;
    canvas.resize(size);
    const QImage shot = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRectF page = canvas.pageRect();
    const QRgb even = qRgb(30, 32, 37), odd = qRgb(38, 40, 46);
    // 2.5% down is sheet y = 27 and 2.5% across is x = 48. Both scans start a pixel inside the
    // page, whose own border may be mixed with its surroundings. Positions come from pageRect() in
    // widget units, so grab() must give one pixel for each.
    const int y = int(page.top() + page.height() * 0.025), x = int(page.left() + page.width() * 0.025);
    for (int px = int(std::ceil(page.left())) + 1; px < int(page.right()) - 1; ++px) {
        const QRgb c = shot.pixel(px, y) & 0xffffff;
        QVERIFY2(c == (even & 0xffffff) || c == (odd & 0xffffff),
                 qPrintable(QStringLiteral("row %1, x %2: #%3").arg(y).arg(px).arg(c, 6, 16, QLatin1Char('0'))));
    }
    for (int py = int(std::ceil(page.top())) + 1; py < int(page.bottom()) - 1; ++py) {
        const QRgb c = shot.pixel(x, py) & 0xffffff;
        QVERIFY2(c == (even & 0xffffff) || c == (odd & 0xffffff),
                 qPrintable(QStringLiteral("column %1, y %2: #%3").arg(x).arg(py).arg(c, 6, 16, QLatin1Char('0'))));
    }
}

void TestCgWindow::clickOnEmptySheetDeselects()
{
    CgPage page = CgPage::fromTemplate(1);
    CgCanvas canvas;
    // With the 10 pixel margin the page is 960 x 540, half size: sheet = 2 x (pixel - 10). The
    // first click, 480, 100, is sheet 940, 180, where nothing lies.
    canvas.resize(960 + 20, 540 + 20);
    canvas.setPage(&page);
    canvas.setSelected(2);
    QSignalSpy spy(&canvas, &CgCanvas::selectedChanged);
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(480, 100));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().first().toInt(), -1);
    // A click on the name text picks the topmost object there.
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(10 + 300 / 2, 10 + 870 / 2));
    QCOMPARE(canvas.selected(), 2);
}

void TestCgWindow::lockedObjectsStayPut()
{
    CgPage page = CgPage::fromTemplate(1);
    page.objects[2].locked = true;
    CgCanvas canvas;
    canvas.setPage(&page);
    canvas.setSelected(2);
    const QRectF before = page.objects[2].rect;
    QSignalSpy deletes(&canvas, &CgCanvas::deleteRequested);
    QTest::keyClick(&canvas, Qt::Key_Right);
    QCOMPARE(page.objects[2].rect, before);
    // The canvas asks for deletion even when the object is locked and takes nothing out itself, so
    // the object is still there to be unlocked below.
    QTest::keyClick(&canvas, Qt::Key_Delete);
    QCOMPARE(deletes.size(), 1);
    page.objects[2].locked = false;
    // Shift makes an arrow step 10 units.
    QTest::keyClick(&canvas, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(page.objects[2].rect, before.translated(10, 0));
}

void TestCgWindow::editorsFollowTheKind()
{
    MemorySettings settings;
    CgWindow w(&settings, nullptr, std::make_shared<ManualClock>());
    // isVisible() is false for all children until the window is shown.
    w.show();
    w.addObject(int(CgKind::Star));
    auto *corner = child<QSpinBox>(w, "cgCorner");
    auto *points = child<QSpinBox>(w, "cgPoints");
    QVERIFY(corner->parentWidget()->isVisible());
    // Corner and points share one panel: star and box each enable one of the two, whereas a
    // circle, which uses neither, hides the panel.
    QVERIFY(!corner->isEnabled() && points->isEnabled());
    w.addObject(int(CgKind::Box));
    QVERIFY(corner->isEnabled() && !points->isEnabled());
    w.addObject(int(CgKind::Circle));
    QVERIFY(!corner->parentWidget()->isVisible());
    w.addObject(int(CgKind::Clock));
    auto *format = child<QComboBox>(w, "cgClockFormat");
    QVERIFY(format->isVisible());
    QCOMPARE(format->currentText(), QStringLiteral("HH:mm:ss"));
    format->setCurrentText(QStringLiteral("HH:mm"));
    const CgPage *p = w.desk().shownPage();
    // A clock's time format is held in the object's text, where other kinds may keep their words.
    QCOMPARE(p->objects.last().text, QStringLiteral("HH:mm"));
    QCOMPARE(child<QSpinBox>(w, "cgAutoOff")->text(), QStringLiteral("stays until OFF"));
}

// Up on the top layer, Down on the bottom one and Delete field with no field
// chosen are greyed; each comes alive when it has something to act on.
void TestCgWindow::keysThatWouldMoveNothingAreGreyed()
{
    MemorySettings settings;
    CgWindow w(&settings, nullptr, std::make_shared<ManualClock>());
    w.show();
    auto key = [&w](const QString &text) {
        for (QPushButton *b : w.findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
        return static_cast<QPushButton *>(nullptr);
    };
    QPushButton *up = key(QStringLiteral("Up"));
    QPushButton *down = key(QStringLiteral("Down"));
    QPushButton *deleteField = key(QStringLiteral("Delete field"));
    QVERIFY(up && down && deleteField);
    w.addObject(int(CgKind::Box));
    w.addObject(int(CgKind::Circle));
    const int top = int(w.desk().shownPage()->objects.size()) - 1;
    // A new object goes on top and is selected, so Up has nowhere to move it.
    QCOMPARE(w.desk().selected(), top);
    QVERIFY(!up->isEnabled() && down->isEnabled());
    down->click();
    // The selection travels with the object, so repeated clicks carry the same one to the bottom.
    // The loop ends because Down greys itself at index 0.
    QCOMPARE(w.desk().selected(), top - 1);
    QVERIFY(up->isEnabled());
    while (down->isEnabled())
        down->click();
    QCOMPARE(w.desk().selected(), 0);
    QVERIFY(up->isEnabled());

    auto *fields = child<QTableWidget>(w, "cgFields");
    QVERIFY(!deleteField->isEnabled());
    w.desk().newField(QStringLiteral("Headline"));
    QVERIFY(fields->rowCount() > 0);
    // A new field does not become the chosen one, so the key stays grey until a cell is current.
    QVERIFY(!deleteField->isEnabled());
    const int before = fields->rowCount();
    fields->setCurrentCell(0, 1);
    QVERIFY(deleteField->isEnabled());
    deleteField->click();
    QCOMPARE(fields->rowCount(), before - 1);
}

// A Map object chooses among the world, the built-in country and the map packs
// installed, and keeps a map that is no longer there.
void TestCgWindow::mapChoiceOffersEveryMap()
{
    QTemporaryDir packs;
    const QString pack = QDir(packs.path()).filePath(QStringLiteral("lori.jvpmap"));
    QVERIFY(testsupport::writeMapPack(pack, QStringLiteral("lori"), QStringLiteral("Lori")));
    MemorySettings settings;
    CgWindow w(&settings, nullptr, std::make_shared<ManualClock>());
    // The folder is asked for through a function that holds packs by reference, so packs is
    // declared before the window and outlives it.
    w.setMapsFolders([&packs] { return QStringList{packs.path()}; });
    w.addObject(int(CgKind::Map));
    auto *maps = child<QComboBox>(w, "cgMap");
    QVERIFY(maps);
    QStringList items;
    for (int i = 0; i < maps->count(); ++i)
        items << maps->itemText(i) + QLatin1Char('=') + maps->itemData(i).toString();
    QCOMPARE(items, (QStringList{"World=world", "Armenia=armenia", "Lori=lori"}));
    QCOMPARE(maps->currentIndex(), 0);
    maps->setCurrentIndex(1);
    QCOMPARE(w.desk().shownPage()->objects.last().path, QStringLiteral("armenia"));
    maps->setCurrentIndex(2);
    QCOMPARE(w.desk().shownPage()->objects.last().path, QStringLiteral("lori"));

    // The pack removed: the object keeps its map, shown by its id.
    QVERIFY(QFile::remove(pack));
    // Selecting another object and coming back makes the editor load the map object again, now
    // without its pack.
    w.addObject(int(CgKind::Box));
    QListWidget *layers = nullptr;
    for (QListWidget *list : w.findChildren<QListWidget *>())
        if (list->objectName() != QLatin1String("cgStrip"))
            layers = list;
    QVERIFY(layers);
    // Rows run from the top layer down, the reverse of objects: row 1 is index size - 2.
    layers->setCurrentRow(1); // the map, under the box
    QCOMPARE(maps->currentText(), QStringLiteral("lori"));
    QCOMPARE(maps->count(), 3);
    QCOMPARE(w.desk().shownPage()->objects.at(w.desk().shownPage()->objects.size() - 2).path, QStringLiteral("lori"));
}

void TestCgWindow::editsGoToTheObject()
{
    MemorySettings settings;
    CgWindow w(&settings, nullptr, std::make_shared<ManualClock>());
    w.addObject(int(CgKind::Box));
    CgObject o = w.desk().shownPage()->objects.last();
    o.rect.setWidth(1279.5);
    w.desk().editObject(o);
    w.desk().setSelected(int(w.desk().shownPage()->objects.size()) - 1);
    w.take();
    // Editing the on-air page's object goes to air at once; the page tab waits for the next TAKE.
    child<QSpinBox>(w, "cgWidth")->setValue(500);
    QCOMPARE(w.desk().onAirPage().objects.last().rect.width(), 500.0);
    child<QSpinBox>(w, "cgTilt")->setValue(60);
    QCOMPARE(w.desk().onAirPage().arTilt, 25.0);
}

void TestCgWindow::editsSurviveAQuickQuit()
{
    MemorySettings settings;
    {
        CgWindow w(&settings, nullptr, std::make_shared<ManualClock>());
        w.newPage(14);
        w.setField(QStringLiteral("Headline"), QStringLiteral("Late change"));
    } // closed well within the save delay
    const QList<CgPage> pages = cgPagesFromDocument(settings.values.value("cg/pages").toByteArray());
    // The three pages a fresh window starts with, plus the new one, which is placed after the
    // current page, at index 1.
    QCOMPARE(pages.size(), 4);
    QCOMPARE(cgFieldsFromDocument(settings.values.value("cg/fields").toByteArray()).value("Headline"),
             QStringLiteral("Late change"));
    CgWindow again(&settings, nullptr, std::make_shared<ManualClock>());
    QCOMPARE(again.desk().pages()[1].name, QStringLiteral("News summary"));
    QCOMPARE(child<QTableWidget>(again, "cgFields")->rowCount(), 8);
}

void TestCgWindow::stripShowsAndTakes()
{
    MemorySettings settings;
    CgWindow w(&settings, nullptr, std::make_shared<ManualClock>());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *strip = child<QListWidget>(w, "cgStrip");
    QCOMPARE(strip->count(), 3);
    QCOMPARE(strip->item(1)->text(), QStringLiteral("2  Headline bar with crawl"));
    strip->setCurrentRow(2);
    QCOMPARE(w.desk().current(), 2);
    // The rectangle is in viewport coordinates, and the viewport is also the widget that gets the
    // mouse.
    const QRect r = strip->visualItemRect(strip->item(1));
    QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(strip->viewport(), Qt::LeftButton, {}, r.center());
    // Polls while events are processed, so the page need not be on air the moment the double-click
    // returns.
    QTRY_VERIFY(w.desk().onAir());
    QCOMPARE(w.desk().onAirIndex(), 1);
    QCOMPARE(strip->currentRow(), 1);
    QCOMPARE(strip->item(1)->foreground().color(), QColor(232, 32, 46));
    // An empty answer means the action was accepted; taking page 0 remotely also moves the strip's
    // selection.
    QCOMPARE(w.runAction(QStringLiteral("cg.take"), {{"index", 0}}), QString());
    QCOMPARE(strip->currentRow(), 0);
    QCOMPARE(w.remoteState().value("onAir").toInt(), 0);
}

void TestCgWindow::plainPageNames()
{
    MemorySettings settings;
    CgWindow w(&settings, nullptr, std::make_shared<ManualClock>());
    w.desk().renamePage(QStringLiteral("<b>bold</b>"));
    w.take();
    auto *status = child<QLabel>(w, "cgStatus");
    // QLabel's default format would take such a name for rich text; text() returns the raw string
    // either way, so the format is the check that matters.
    QCOMPARE(status->textFormat(), Qt::PlainText);
    QVERIFY(status->text().contains("<b>bold</b>"));
}

void TestCgWindow::thumbnailsFollowTheFields_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("typed in the Data table") << "table";
    QTest::newRow("a remote cg.field") << "remote";
}

// A field's new value reaches every page's thumbnail at once, as a window
// opened afresh with that value draws it.
void TestCgWindow::thumbnailsFollowTheFields()
{
    QFETCH(QString, way);
    const QString words = QStringLiteral("HARBOUR CLOSED");
    MemorySettings settings;
    CgWindow w(&settings, nullptr, std::make_shared<ManualClock>());
    auto *strip = child<QListWidget>(w, "cgStrip");
    const auto shown = [](QListWidget *list, int row) {
        return list->item(row)->icon().pixmap(QSize(160, 90)).toImage();
    };
    const QImage before = shown(strip, 1); // a page other than the one edited
    if (way == QLatin1String("table")) {
        auto *fields = child<QTableWidget>(w, "cgFields");
        // Column 0 carries the field's key as user data and column 1 its value; changing the item
        // there stands in for typing.
        for (int r = 0; r < fields->rowCount(); ++r)
            if (fields->item(r, 0)->data(Qt::UserRole).toString() == QLatin1String("Headline"))
                fields->item(r, 1)->setText(words);
    } else {
        QCOMPARE(w.runAction(QStringLiteral("cg.field"), {{"key", "Headline"}, {"value", words}}), QString());
    }
    QVERIFY(shown(strip, 1) != before);

    MemorySettings fresh;
    {
        // Closing this window stores the value; the next one reads it from the settings and draws
        // its thumbnails with it from the start, giving the reference.
        CgWindow typed(&fresh, nullptr, std::make_shared<ManualClock>());
        typed.setField(QStringLiteral("Headline"), words);
    }
    CgWindow again(&fresh, nullptr, std::make_shared<ManualClock>());
    QCOMPARE(strip->count(), 3);
    for (int page = 0; page < strip->count(); ++page)
        QCOMPARE(shown(strip, page), shown(child<QListWidget>(again, "cgStrip"), page));
}

QTEST_MAIN(TestCgWindow)
#include "tst_cgwindow.moc"
