// A box of names the system gives: a name too long for its room is drawn
// shortened with an ellipsis as Qt would draw that shortened name, never
// clipped at the edge; a name that fits is drawn as Qt draws it.
#include "common/look.h"
#include "common/namelist.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QStyleOptionComboBox>
#include <QTest>

class TestNameList : public QObject
{
    Q_OBJECT

private slots:
    void drawnWholeOrShortened_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<bool>("styled");
        for (bool styled : {false, true}) {
            const char *look = styled ? " (look)" : "";
            QTest::addRow("short%s", look) << QStringLiteral("Mic") << true << styled;
            QTest::addRow("long%s", look) << QStringLiteral("Microphone on the desk of the morning show") << false
                                          << styled;
            QTest::addRow("Armenian%s", look) << QStringLiteral("Առանց մշակման ձայն") << false << styled;
        }
    }

    void drawnWholeOrShortened()
    {
        QFETCH(QString, name);
        QFETCH(bool, fits);
        QFETCH(bool, styled);
        // The rows without the program's look come first; the look then stays.
        if (styled && qApp->styleSheet().isEmpty())
            applyLook(qobject_cast<QApplication *>(QCoreApplication::instance()), false, false);
        QWidget window;
        auto *box = new QComboBox(&window);
        auto *plain = new QComboBox(&window);
        box->addItem(name);
        for (QComboBox *b : {box, plain}) // neither drawn with the focus
            b->setFocusPolicy(Qt::NoFocus);
        keepNamesShort(box, 1);
        box->setGeometry(5, 30, 110, 26); // away from the pointer, so neither is lit by it
        plain->setGeometry(5, 60, 110, 26);
        window.resize(120, 90);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QStyleOptionComboBox opt;
        opt.initFrom(box);
        const int room =
            box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box).width() - 2;
        const QString shown = QFontMetrics(box->font()).elidedText(name, Qt::ElideRight, room);
        QCOMPARE(shown == name, fits);
        // The same box, undrawn by the list's rule, holding what should show.
        plain->addItem(shown);
        QCOMPARE(box->grab().toImage(), plain->grab().toImage());
        QCOMPARE(box->toolTip(), name);
    }
};

QTEST_MAIN(TestNameList)
#include "tst_namelist.moc"
