/*
 * Checks the style sheet, palette and colours that a chosen look gives the application, and the
 * small widget helpers that go with it. The look is state of the whole process: setLookVariant()
 * picks the product and applyLook() then fills the sheet, the palette and LookColors, so a test
 * that depends on the product sets it before applying. The card test sets just the variant, which
 * decides how its title is drawn.
 */
#include "common/look.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTest>

class TstLook : public QObject
{
    Q_OBJECT
private slots:
    void noTokenLeft_data();
    void noTokenLeft();
    void longerTokensWin();
    void paletteFollowsLook_data();
    void paletteFollowsLook();
    void touchFilterMadeOnce();
    void cardTitle_data();
    void cardTitle();
    void setLitRepolishes();
    void uiFontSpacing();
};

void TstLook::noTokenLeft_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<bool>("light");
    QTest::addColumn<bool>("touch");
    // Two products, two shades and touch on or off give eight rows, with names such as
    // "studio-dark-touch".
    for (int v = 0; v < 2; ++v) {
        for (bool light : {false, true}) {
            for (bool touch : {false, true}) {
                const QByteArray name = QByteArray(v ? "editor" : "studio") + (light ? "-light" : "-dark") + (touch ? "-touch" : "");
                QTest::newRow(name.constData()) << v << light << touch;
            }
        }
    }
}

void TstLook::noTokenLeft()
{
    QFETCH(int, variant);
    QFETCH(bool, light);
    QFETCH(bool, touch);
    setLookVariant(variant ? LookVariant::Editor : LookVariant::Studio);
    applyLook(qApp, light, touch);
    const QString sheet = qApp->styleSheet();
    // An empty sheet would pass the search for a leftover token, so its size is checked first.
    QVERIFY(sheet.size() > 1000);
    // On failure the message shows up to 80 characters of the sheet, starting 40 before the
    // leftover "@".
    QVERIFY2(!sheet.contains(QLatin1Char('@')), qPrintable(sheet.mid(sheet.indexOf(QLatin1Char('@')) - 40, 80)));
    QCOMPARE(isLightLook(), light);
    QCOMPARE(sheet.contains(QLatin1String("min-height: 34px")), touch);
}

void TstLook::longerTokensWin()
{
    setLookVariant(LookVariant::Editor);
    applyLook(qApp, false, false);
    // @hover begins @hoverItem, and @dim begins @dimline. Replacing the shorter name first would
    // turn "@hoverItem" into "#8a8a90Item".
    QCOMPARE(fillLookTokens(QStringLiteral("a: @hover; b: @hoverItem; c: @dimline; d: @dim;")),
             QStringLiteral("a: #8a8a90; b: rgba(255, 255, 255, 10); c: #2a2a2e; d: #5c5c62;"));
    QCOMPARE(lookTokenValue(QStringLiteral("@base")), QStringLiteral("#0b0c0e"));
    QCOMPARE(lookTokenValue(QStringLiteral("@nothing")), QString());
}

void TstLook::paletteFollowsLook_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<bool>("light");
    QTest::addColumn<QColor>("deep");
    QTest::addColumn<QColor>("text");
    QTest::newRow("studio-dark") << 0 << false << QColor(4, 4, 5) << QColor(238, 236, 231);
    QTest::newRow("studio-light") << 0 << true << QColor(246, 247, 249) << QColor(20, 21, 24);
    QTest::newRow("editor-dark") << 1 << false << QColor(6, 7, 8) << QColor(236, 237, 240);
    QTest::newRow("editor-light") << 1 << true << QColor(246, 247, 249) << QColor(20, 21, 24);
}

void TstLook::paletteFollowsLook()
{
    QFETCH(int, variant);
    QFETCH(bool, light);
    QFETCH(QColor, deep);
    QFETCH(QColor, text);
    setLookVariant(variant ? LookVariant::Editor : LookVariant::Studio);
    applyLook(qApp, light, false);
    // LookColors and the application's palette are filled separately, so both are compared with
    // the same expected colours.
    QCOMPARE(LookColors::deep, deep);
    QCOMPARE(LookColors::text, text);
    const QPalette pal = QApplication::palette();
    QCOMPARE(pal.color(QPalette::Active, QPalette::Base), deep);
    QCOMPARE(pal.color(QPalette::Active, QPalette::Text), text);
    // Disabled text is derived from the muted colour of the look just applied; darker(140) divides
    // its brightness by 1.4.
    QCOMPARE(pal.color(QPalette::Disabled, QPalette::Text), LookColors::muted.darker(140));
    QCOMPARE(pal.color(QPalette::Active, QPalette::Highlight), QColor(245, 166, 35));
}

void TstLook::touchFilterMadeOnce()
{
    applyLook(qApp, false, true);
    // The second call must find the filter of the first and not add another child to the
    // application.
    applyLook(qApp, false, true);
    int filters = 0;
    for (QObject *child : qApp->children()) {
        // inherits() compares the class name, so the test needs no declaration of that type.
        if (child->inherits("TouchScrolling"))
            ++filters;
    }
    QCOMPARE(filters, 1);
}

void TstLook::cardTitle_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("pixelSize");
    QTest::newRow("studio") << 0 << QStringLiteral("Audio") << QStringLiteral("AUDIO") << 11;
    QTest::newRow("editor") << 1 << QStringLiteral("Audio") << QStringLiteral("Audio") << 12;
    QTest::newRow("empty") << 1 << QString() << QString() << 0;
}

void TstLook::cardTitle()
{
    QFETCH(int, variant);
    QFETCH(QString, title);
    QFETCH(QString, shown);
    QFETCH(int, pixelSize);
    setLookVariant(variant ? LookVariant::Editor : LookVariant::Studio);
    QBoxLayout *layout = nullptr;
    // The pointer owns the card, and with it the layout and label, which are its children. The
    // layout handed out must not be deleted on its own.
    std::unique_ptr<QFrame> card(makeCard(title, &layout));
    QCOMPARE(card->objectName(), QStringLiteral("card"));
    QVERIFY(layout);
    QCOMPARE(layout->contentsMargins(), QMargins(6, 4, 6, 6));
    QCOMPARE(layout->spacing(), 4);
    // Without a title there is no label at all, so the row's pixel size of 0 goes unused.
    if (title.isEmpty()) {
        QCOMPARE(layout->count(), 0);
        return;
    }
    auto *label = qobject_cast<QLabel *>(layout->itemAt(0)->widget());
    QVERIFY(label);
    QCOMPARE(label->objectName(), QStringLiteral("cardTitle"));
    QCOMPARE(label->text(), shown);
    QCOMPARE(label->font().pixelSize(), pixelSize);
}

void TstLook::setLitRepolishes()
{
    QPushButton b;
    setLit(&b, true);
    QCOMPARE(b.property("lit").toBool(), true);
    setLit(&b, false);
    QCOMPARE(b.property("lit").toBool(), false);
    // A null widget must be accepted and do nothing.
    setLit(nullptr, true);
}

void TstLook::uiFontSpacing()
{
    const QFont plain = uiFont(20, 600);
    QCOMPARE(plain.pixelSize(), 20);
    QCOMPARE(plain.weight(), QFont::Weight(600));
    QCOMPARE(plain.letterSpacing(), 0.0);
    QCOMPARE(plain.families().first(), QStringLiteral("Bahnschrift"));
    QCOMPARE(plain.families().last(), QStringLiteral("DejaVu Sans"));
    const QFont spaced = uiFont(11, 700, 1.6);
    QCOMPARE(spaced.letterSpacingType(), QFont::AbsoluteSpacing);
    // 1.6 times 64 is 102.4, kept as 102, which reads back as 1.59375: about 0.006 off and within
    // the limit.
    QVERIFY(qAbs(spaced.letterSpacing() - 1.6) < 0.02); // fonts keep spacing in 1/64 px
}

QTEST_MAIN(TstLook)
#include "tst_look.moc"
