/*
 * Feeds a source into the dialog, works its fields by object name and checks the source it gives
 * back. What the dialog has no field for, such as the id and the visible flag, must come through
 * unchanged, while a change of type drops what belonged to the old one.
 */
#include "studio/ui/graphics/sourcedialog.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTest>

class TestSourceDialog : public QObject
{
    Q_OBJECT
private slots:
    void lostCameraKeepsItsId();
    void typeChangeDropsTheFile();
    void blankNameAndWideRects();
};

void TestSourceDialog::lostCameraKeepsItsId()
{
    Source s;
    s.id = 41;
    s.kind = int(SourceKind::Camera);
    s.path = QStringLiteral("usb-gone-0001");
    s.visible = false;
    SourceDialog d(s);
    const Source out = d.source();
    QCOMPARE(out.path, QStringLiteral("usb-gone-0001"));
    QCOMPARE(out.id, 41);
    QVERIFY(!out.visible);
    QVERIFY(d.findChild<QComboBox *>("dialogCamera")->currentText().contains(QStringLiteral("not connected")));
}

void TestSourceDialog::typeChangeDropsTheFile()
{
    Source s;
    s.kind = int(SourceKind::Image);
    s.name = QStringLiteral("Logo");
    s.path = QStringLiteral("/logo.png");
    SourceDialog d(s);
    // isVisible() is true only inside a shown window, so the dialog must be shown before its rows
    // are checked.
    d.show();
    auto *text = d.findChild<QLineEdit *>("dialogText");
    auto *file = d.findChild<QLineEdit *>("dialogFile");
    QVERIFY(file->isVisible() && !text->isVisible());
    auto *type = d.findChild<QComboBox *>("dialogType");
    QCOMPARE(type->count(), 7);
    type->setCurrentIndex(type->findData(int(SourceKind::Text)));
    QVERIFY(!file->isVisible() && text->isVisible());
    // The spaces around the text are kept, unlike a name of spaces alone.
    text->setText(QStringLiteral(" Hello "));
    const Source out = d.source();
    QCOMPARE(out.kind, int(SourceKind::Text));
    QVERIFY(out.path.isEmpty());
    QCOMPARE(out.text, QStringLiteral(" Hello "));
}

void TestSourceDialog::blankNameAndWideRects()
{
    Source s;
    s.kind = int(SourceKind::SolidColor);
    s.name = QStringLiteral("   ");
    s.color = QColor(10, 20, 30, 40);
    SourceDialog d(s);
    // The boxes hold percent and the source holds fractions: -100 becomes -1 and 200 becomes 2.
    d.findChild<QDoubleSpinBox *>("dialogLeft")->setValue(-100);
    d.findChild<QDoubleSpinBox *>("dialogWidth")->setValue(200);
    const Source out = d.source();
    QCOMPARE(out.name, QStringLiteral("Solid color"));
    QCOMPARE(out.rect, QRectF(-1, 0, 2, 1));
    // The key shows the colour without its alpha, yet alpha 40 survives.
    QCOMPARE(out.color.alpha(), 40);
    QCOMPARE(d.findChild<QWidget *>("dialogColor")->property("text").toString(), QStringLiteral("#0A141E"));
}

QTEST_MAIN(TestSourceDialog)
#include "tst_sourcedialog.moc"
