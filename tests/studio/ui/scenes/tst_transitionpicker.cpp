/*
 * Exercises the transition picker as a widget that is never shown: its search, its lengths, the
 * signal that carries the choice and the preview pictures. Each test makes its own picker, so they
 * share no state and can run in any order. The inner widgets are reached by object name
 * ("transitionList", "transitionSearch", "transitionDuration"), so renaming one of them in the
 * picker breaks the lookups here. The preview test checks the picker's frame against one rendered
 * directly by the transition library.
 */
#include "studio/engine/transitionlibrary.h"
#include "studio/ui/scenes/transitionpicker.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class TestTransitionPicker : public QObject
{
    Q_OBJECT
private slots:
    void searchByWord();
    void lengthsAndLoop();
    void doubleClickChooses();
    void previews();
};

void TestTransitionPicker::searchByWord()
{
    TransitionPicker picker;
    auto *list = picker.findChild<QListWidget *>("transitionList");
    // The spaces and the small letters are deliberate: the search has to trim the text and ignore
    // case to find "Wipe". Setting the text filters at once, with no wait before the list is read.
    picker.findChild<QLineEdit *>("transitionSearch")->setText(QStringLiteral("  wipe "));
    QStringList headers;
    int styles = 0;
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem *item = list->item(i);
        if (item->isHidden())
            continue;
        // Headers and styles are rows of one list; a header is told apart by having no item flags,
        // so it cannot be selected.
        if (item->flags() == Qt::NoItemFlags)
            headers << item->text();
        else
            ++styles;
    }
    QCOMPARE(headers, (QStringList{"Wipe", "Soft Wipe"})); // both named with the word: all their styles
    QCOMPARE(styles, 16);

    picker.filter(QStringLiteral("circle"));
    headers.clear();
    QStringList shown;
    // The conditional picks which of the two lists the row's text goes to.
    for (int i = 0; i < list->count(); ++i)
        if (!list->item(i)->isHidden())
            (list->item(i)->flags() == Qt::NoItemFlags ? headers : shown) << list->item(i)->text().trimmed();
    QCOMPARE(headers.size(), 1); // only the family that has circle styles
    QVERIFY(!shown.isEmpty());
    for (const QString &s : shown)
        QVERIFY(s.contains(QStringLiteral("Circle")));
    // An empty filter must bring back headers as well as styles.
    picker.filter(QString());
    int hidden = 0;
    for (int i = 0; i < list->count(); ++i)
        hidden += list->item(i)->isHidden() ? 1 : 0;
    QCOMPARE(hidden, 0);
}

void TestTransitionPicker::lengthsAndLoop()
{
    TransitionPicker picker;
    // 750 ms is not kept; the picker settles on 1000, while 250 is taken as it is.
    picker.setDuration(750);
    QCOMPARE(picker.duration(), 1000);
    picker.setDuration(250);
    QCOMPARE(picker.duration(), 250);
    QCOMPARE(picker.findChild<QComboBox *>("transitionDuration")->currentText(), QStringLiteral("0.25 s"));
    // 250 ms: A for 350 ms, the transition for 250 ms, B for 600 ms.
    QVERIFY(TransitionPicker::loopProgress(0, 250) < 0);
    QVERIFY(TransitionPicker::loopProgress(349, 250) < 0);
    QCOMPARE(TransitionPicker::loopProgress(350, 250), 0.0);
    // 475 ms is 125 ms into the transition, and 125 / 250 is 0.5. Below 0 stands for scene A and
    // above 1 for scene B; a cycle lasts 350 + 250 + 600 = 1200 ms.
    QCOMPARE(TransitionPicker::loopProgress(475, 250), 0.5);
    QCOMPARE(TransitionPicker::loopProgress(600, 250), 1.0);
    QVERIFY(TransitionPicker::loopProgress(1199, 250) > 1);
    QVERIFY(TransitionPicker::loopProgress(1200, 250) < 0); // the next cycle
}

void TestTransitionPicker::doubleClickChooses()
{
    TransitionPicker picker;
    QSignalSpy chosen(&picker, &TransitionPicker::chosen);
    picker.showFor(9, 2000);
    QCOMPARE(picker.currentStyle(), 9);
    auto *list = picker.findChild<QListWidget *>("transitionList");
    QListWidgetItem *item = list->currentItem();
    QCOMPARE(item->data(Qt::UserRole).toInt(), 9);
    emit list->itemDoubleClicked(item);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first(), (QList<QVariant>{9, 2000}));

    picker.showFor(3, 500);
    // Closing without a choice must not send the signal, so the count stays at 1.
    picker.reject();
    QCOMPARE(chosen.size(), 1);
    picker.choose(12, 3000);
    QCOMPARE(chosen.last(), (QList<QVariant>{12, 3000}));
}

void TestTransitionPicker::previews()
{
    TransitionPicker picker;
    picker.resize(920, 560);
    // Asking for a preview also makes that style the current one.
    const QPixmap window = picker.previewPixmap(5, 0.5);
    QCOMPARE(picker.currentStyle(), 5);
    QVERIFY(!window.isNull());

    // The image passed in sets the size and format of the frame. Progress 0.0 has to give picture
    // A and 1.0 picture B, which makes them the two inputs for the half-way check below.
    const QImage a = picker.previewPixmap(QImage(640, 360, QImage::Format_RGB32), 0, 0.0);
    const QImage b = picker.previewPixmap(QImage(640, 360, QImage::Format_RGB32), 0, 1.0);
    const QImage half = picker.previewPixmap(QImage(640, 360, QImage::Format_RGB32), 0, 0.5);
    QCOMPARE(half.size(), QSize(640, 360));
    const QImage sample =
        TransitionPicker::samplePicture(QColor(20, 60, 160), QColor(10, 150, 200), "A", QSize(640, 360));
    QCOMPARE(a.format(), sample.format());
    QCOMPARE(a.pixel(20, 20), sample.pixel(20, 20));
    QCOMPARE(a.pixel(320, 180), sample.pixel(320, 180));
    QVERIFY(half != a && half != b);
    QImage expected(640, 360, QImage::Format_RGB32);
    // The picker's half-way frame must equal, pixel for pixel, what the library renders from the
    // same two pictures.
    TransitionLibrary::renderTransition(0, expected, a, b, 0.5);
    QCOMPARE(half, expected);
}

QTEST_MAIN(TestTransitionPicker)
#include "tst_transitionpicker.moc"
