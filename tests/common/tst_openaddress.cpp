// Where no browser or file manager takes an address, the user is shown it
// to copy: no program on the path opens anything here.
#include "common/openaddress.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class TestOpenAddress : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void addressToCopy_data();
    void addressToCopy();

private:
    QTemporaryDir m_emptyPath;
};

void TestOpenAddress::initTestCase()
{
    // No xdg-open, no browser: the desktop has nothing to open the address with.
    qputenv("PATH", QFile::encodeName(m_emptyPath.path()));
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");
}

void TestOpenAddress::addressToCopy_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("shown");
    QTest::newRow("web page") << QUrl(QStringLiteral("https://www.youtube.com/@JORVTremola?sub_confirmation=1"))
                              << QStringLiteral("https://www.youtube.com/@JORVTremola?sub_confirmation=1");
    QTest::newRow("folder") << QUrl::fromLocalFile(QStringLiteral("/tmp/JORV Tremola/backups"))
                            << QStringLiteral("/tmp/JORV Tremola/backups");
}

void TestOpenAddress::addressToCopy()
{
    QFETCH(QUrl, url);
    QFETCH(QString, shown);
    QWidget window;
    window.show();
    QVERIFY(!openAddress(url, &window));
    auto *box = window.findChild<QDialog *>(QStringLiteral("addressToCopy"));
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    auto *field = box->findChild<QLineEdit *>(QStringLiteral("address"));
    QCOMPARE(field->text(), shown);
    QCOMPARE(field->selectedText(), shown);
    QVERIFY(field->width() >= field->fontMetrics().horizontalAdvance(shown));
    QGuiApplication::clipboard()->clear();
    box->findChild<QPushButton *>(QStringLiteral("copyAddress"))->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), shown);
}

QTEST_MAIN(TestOpenAddress)
#include "tst_openaddress.moc"
