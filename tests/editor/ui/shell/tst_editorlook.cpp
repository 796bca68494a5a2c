/*
 * Checks the editor's style sheet as it is laid over the common look: applyLook sets the
 * application's sheet, editorStyleSheet appends the panel sheet to it, and setSegments marks
 * buttons by their place in a row. The sheet belongs to qApp and outlasts a test, so the tests
 * that read or extend it call applyLook first to return to the base. The look variant is set once,
 * in initTestCase, which Qt Test runs before the other slots.
 */
#include "common/look.h"
#include "editor/ui/shell/editorlook.h"

#include <QApplication>
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

class TestEditorLook : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setLookVariant(LookVariant::Editor);
        applyLook(qApp, false, false);
    }

    void sheetFollowsTemplate()
    {
        applyLook(qApp, false, false);
        const QString filled = qApp->styleSheet();
        editorStyleSheet(qApp);
        const QString sheet = qApp->styleSheet();
        QVERIFY(sheet.startsWith(filled));
        const QString panel = sheet.mid(filled.size());
        QCOMPARE(panel, editorPanelStyleSheet());
        QVERIFY(panel.startsWith(QLatin1Char('\n')));
        // Counts opening braces, one for each rule, so adding or removing a rule in the panel
        // sheet means changing this number.
        QCOMPARE(panel.count(QLatin1Char('{')), 88);
        QVERIFY(panel.contains(QLatin1String("QPushButton, QToolButton { color: #e9eaee;")));
        QVERIFY(panel.contains(QLatin1String("border-radius: 6px; padding: 3px 9px;")));
        // The template's menu arrow stays in force.
        QVERIFY(filled.contains(QLatin1String("QToolButton::menu-arrow { image: url(:/ui/chevron-down.png);")));
        QVERIFY(!panel.contains(QLatin1String("menu-arrow")));
    }

    void sheetParses()
    {
        // Qt reports a sheet it cannot parse as a warning only, so the warning is turned into a
        // failure before any sheet is set.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*[Ss]tyle[Ss]heet.*")));
        applyLook(qApp, false, false);
        editorStyleSheet(qApp);
        QToolButton first, last;
        setSegments({&first, &last});
        QWidget w;
        auto *b = new QToolButton(&w);
        b->setObjectName(QStringLiteral("primary"));
        w.show();
        w.grab();
        first.grab();
    }

    void twiceAppendsTwice()
    {
        applyLook(qApp, false, false);
        const qsizetype base = qApp->styleSheet().size();
        editorStyleSheet(qApp);
        editorStyleSheet(qApp);
        // Appending does not replace an earlier panel sheet, so a second call without applyLook
        // between them doubles it.
        QCOMPARE(qApp->styleSheet().size(), base + 2 * editorPanelStyleSheet().size());
    }

    void namedPicturesExist_data()
    {
        QTest::addColumn<QString>("path");
        for (const char *p : {":/ui/chevron-left.png", ":/ui/chevron-right.png", ":/ui/chevron-down.png",
                              ":/ui/chevron-up.png", ":/ui/check.png"})
            QTest::newRow(p) << QString::fromLatin1(p);
    }
    void namedPicturesExist()
    {
        QFETCH(QString, path);
        // A picture that cannot be loaded gives a null image of size 0 x 0, so this catches a
        // missing file too.
        QCOMPARE(QImage(path).size(), QSize(24, 24));
    }

    void segments_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one") << 1 << QStringList{""};
        QTest::newRow("two") << 2 << QStringList{"first", "last"};
        QTest::newRow("four") << 4 << QStringList{"first", "mid", "mid", "last"};
    }
    void segments()
    {
        QFETCH(int, count);
        QFETCH(QStringList, expected);
        QList<QToolButton *> buttons;
        for (int i = 0; i < count; ++i)
            buttons.append(new QToolButton);
        setSegments(buttons);
        for (int i = 0; i < count; ++i) {
            // A lone button gets an empty string, and a property never set also reads as empty, so
            // only isValid tells them apart.
            QVERIFY(buttons[i]->property("seg").isValid());
            QCOMPARE(buttons[i]->property("seg").toString(), expected[i]);
        }
        qDeleteAll(buttons);
        setSegments({});
    }
};

QTEST_MAIN(TestEditorLook)
#include "tst_editorlook.moc"
