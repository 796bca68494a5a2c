// A word-wrapped note in a form whose rows come and go: the form sees no
// height-for-width item, and the note still grows to hold its wrapped lines.
#include "studio/ui/widgets/formnote.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QTest>

class TestFormNote : public QObject
{
    Q_OBJECT
private slots:
    void noteHoldsItsLinesWithoutHeightForWidth()
    {
        QWidget page;
        auto *form = new QFormLayout(&page);
        auto *hidden = new QLineEdit(&page);
        form->addRow(QStringLiteral("Hidden"), hidden);
        auto *note = new FormNote(&page);
        note->setText(QStringLiteral("A long note that cannot stand on one line of a narrow form, so it wraps onto "
                                     "several lines and the form must give it their height."));
        form->addRow(QString(), note);
        form->addRow(QStringLiteral("Shown"), new QLineEdit(&page));
        form->setRowVisible(hidden, false);
        for (int i = 0; i < form->count(); ++i)
            QVERIFY(!form->itemAt(i)->hasHeightForWidth());
        page.resize(260, 400);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_VERIFY(note->height() >= note->heightForWidth(note->width()));
        QVERIFY(note->height() > 2 * note->fontMetrics().height());
    }
};

QTEST_MAIN(TestFormNote)
#include "tst_formnote.moc"
