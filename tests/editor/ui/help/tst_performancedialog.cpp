/*
 * Checks the performance dialog: how it shows stored settings, reads its controls back into a
 * settings value, words cache figures and drive room, and copes with being closed while its survey
 * of the machine runs. Most tests share one context, whose performance object supplies the
 * settings a new dialog starts from. Settings must therefore be stored before the dialog is built,
 * and tests that change them end by storing the defaults again. Reading the dialog's settings
 * stores nothing.
 */
#include "common/look.h"
#include "editor/ui/help/performancedialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStorageInfo>
#include <QTest>
#include <QThread>
#include <QTreeWidget>

using editor::PerformanceDialog;

class TestPerformanceDialog : public QObject
{
    Q_OBJECT

    std::shared_ptr<editor::FixedPerformance> m_performance = std::make_shared<editor::FixedPerformance>();
    // Shared by the tests in this class and joined to the performance object in initTestCase(),
    // before the first dialog is made.
    std::shared_ptr<editor::EditorContext> m_context = std::make_shared<editor::EditorContext>();

private slots:
    void initTestCase()
    {
        setLookVariant(LookVariant::Editor);
        applyLook(qApp, false, false);
        m_context->setPerformance(m_performance);
    }

    void sizeTexts_data()
    {
        QTest::addColumn<qint64>("mb");
        QTest::addColumn<QString>("text");
        // Below 1024 MB the text stays in MB, below 10240 MB it is GB with one decimal, and from
        // there whole GB. The choice is made on the MB value, not on the rounded result: 10239 /
        // 1024 is 9.999, which prints as "10.0 GB", while 10240 prints as "10 GB".
        QTest::newRow("512") << qint64(512) << "512 MB";
        QTest::newRow("1536") << qint64(1536) << "1.5 GB";
        QTest::newRow("10239") << qint64(10239) << "10.0 GB";
        QTest::newRow("10240") << qint64(10240) << "10 GB";
        QTest::newRow("20480") << qint64(20480) << "20 GB";
    }
    void sizeTexts()
    {
        QFETCH(qint64, mb);
        QFETCH(QString, text);
        QCOMPARE(PerformanceDialog::sizeText(mb), text);
    }

    void defaults()
    {
        PerformanceDialog d{QString(), QString(), m_context};
        QCOMPARE(d.decodingBox()->currentText(), QStringLiteral("Automatic: the graphics card when it can, else the processor"));
        QCOMPARE(d.cardBox()->currentText(), QStringLiteral("The system's choice"));
        QCOMPARE(d.encoderBox()->currentText(), QStringLiteral("Automatic: the graphics card's encoder when there is one"));
        // The text includes the machine's own thread count, so the expected string is built at run
        // time.
        QCOMPARE(d.threadsSpin()->text(), QStringLiteral("All (%1)").arg(QThread::idealThreadCount()));
        QCOMPARE(d.memoryCacheSpin()->text(), QStringLiteral("Automatic"));
        QCOMPARE(d.scaleBox()->currentText(), QStringLiteral("Full"));
        QVERIFY(d.diskCacheBox()->isChecked() && d.backgroundBox()->isChecked());
        QVERIFY(d.cacheFolderEdit()->text().isEmpty());
        // An empty field means the default folder, which is shown only as placeholder text and so
        // is not read back as a choice.
        QCOMPARE(d.cacheFolderEdit()->placeholderText(), QDir::toNativeSeparators(m_performance->cacheFolder()));
        QCOMPARE(d.cacheSizeSpin()->value(), 20);
        QCOMPARE(d.warnSpin()->value(), 5);
        // No event has been processed since the dialog was built, so the survey's answer cannot
        // have replaced this text yet.
        QCOMPARE(d.availableLabel()->text(), QStringLiteral("Checking what this machine can do..."));
        // Untouched controls must read back as exactly the settings they were filled from.
        QCOMPARE(d.settings(), m_performance->settings());
    }

    void figures()
    {
        editor::FrameCacheAccess access;
        // 5 << 20 bytes is 5 MB. One picture found against three missed gives 1 / (1 + 3), the 25%
        // expected below.
        access.memory = [] { return editor::FrameCacheFigures{3, 5 << 20, 1, 3, 0}; };
        // 2048 << 20 is 2 GB in bytes, one more than a 32-bit int can hold, hence the LL.
        access.disk = [] { return editor::FrameCacheFigures{7, 2048LL << 20, 0, 0, 4}; };
        bool cleared = false;
        access.clearDisk = [&cleared] { cleared = true; };
        auto context = std::make_shared<editor::EditorContext>();
        context->registerFrameCacheAccess(access);
        // The export folder does not exist. The dialog must climb to the nearest folder that does,
        // so the Export row below names the temporary folder itself.
        PerformanceDialog d(QString(), QDir::tempPath() + QStringLiteral("/not/yet/x"), context);
        QVERIFY(d.memoryLabel()->text().contains(QStringLiteral("Memory cache: 3 pictures, 5 MB of")));
        QVERIFY(d.memoryLabel()->text().endsWith(QStringLiteral("; 25% found there.")));
        QCOMPARE(d.diskCacheLabel()->text(), QStringLiteral("7 pictures, 2.0 GB; 4 taken from it."));
        QVERIFY(d.nowLabel()->text().contains(QStringLiteral("files decoded on the graphics card")));
        QTreeWidget *tree = d.storageTree();
        QCOMPARE(tree->topLevelItemCount(), 2); // cache and export; no saved project
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Cache"));
        QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("Export"));
        QCOMPARE(tree->topLevelItem(1)->text(1), QDir::toNativeSeparators(QDir::tempPath()));
        Q_UNUSED(cleared);
    }

    void settingsFromControls()
    {
        PerformanceDialog d{QString(), QString(), m_context};
        d.decodingBox()->setCurrentIndex(d.decodingBox()->findData(QStringLiteral("off")));
        // The third entry stands for a scale of 4: settings() returns the value tied to the entry,
        // not its position.
        d.scaleBox()->setCurrentIndex(2);
        d.threadsSpin()->setValue(6);
        // Spaces around the path are trimmed, while the one inside the folder name must survive.
        d.cacheFolderEdit()->setText(QStringLiteral("  /tmp/some cache  "));
        d.warnSpin()->setValue(9);
        const editor::PerformanceSettings s = d.settings();
        QCOMPARE(s.decode, QStringLiteral("off"));
        QCOMPARE(s.playbackScale, 4);
        QCOMPARE(s.threads, 6);
        QCOMPARE(s.cacheDir, QStringLiteral("/tmp/some cache"));
        QCOMPARE(s.lowSpaceGb, 9);
        QCOMPARE(m_performance->settings().decode, QStringLiteral("auto")); // nothing stored
    }

    // Exports never take pictures from the render cache, so no box offers it;
    // a stored choice goes through the dialog unchanged.
    void noBoxOffersCachedPicturesInExports_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("stored on") << true;
        QTest::newRow("stored off") << false;
    }
    void noBoxOffersCachedPicturesInExports()
    {
        QFETCH(bool, stored);
        editor::PerformanceSettings s;
        s.smartRender = stored;
        m_performance->setSettings(s);
        PerformanceDialog d{QString(), QString(), m_context};
        for (const QCheckBox *box : d.findChildren<QCheckBox *>())
            QVERIFY2(!box->text().contains(QStringLiteral("export"), Qt::CaseInsensitive), qPrintable(box->text()));
        // With no box to read it from, this value has to be carried over from the stored settings,
        // so both true and false are tried.
        QCOMPARE(d.settings().smartRender, stored);
        m_performance->setSettings(editor::PerformanceSettings());
    }

    void unknownStoredValuesShowFirstItem()
    {
        editor::PerformanceSettings s;
        // These three values match no entry in their boxes, so each box falls back to its first.
        // The scale of 4 is a known value and must still be selected, which shows the fallback
        // works per box.
        s.decode = QStringLiteral("d3d11va");
        s.encoder = QStringLiteral("amf");
        s.gpu = 42;
        s.playbackScale = 4;
        m_performance->setSettings(s);
        PerformanceDialog d{QString(), QString(), m_context};
        QCOMPARE(d.decodingBox()->currentIndex(), 0);
        QCOMPARE(d.encoderBox()->currentIndex(), 0);
        QCOMPARE(d.cardBox()->currentIndex(), 0);
        QCOMPARE(d.scaleBox()->currentData().toInt(), 4);
        // The fallback is also what gets read back: the unknown name is replaced by "auto", not
        // passed through.
        QCOMPARE(d.settings().decode, QStringLiteral("auto"));
        m_performance->setSettings(editor::PerformanceSettings());
    }

    void lowDriveIsRed()
    {
        editor::PerformanceSettings s;
        s.lowSpaceGb = 1000000; // more than any drive holds
        m_performance->setSettings(s);
        PerformanceDialog d{QString(), QString(), m_context};
        QTreeWidgetItem *cache = d.storageTree()->topLevelItem(0);
        QVERIFY(cache);
        QCOMPARE(cache->foreground(2).color(), LookColors::red);
        QCOMPARE(cache->toolTip(2), QStringLiteral("Little room left"));
        // refresh() must keep the warning. The row is fetched again afterwards, because the
        // earlier item pointer may no longer be valid once the tree is refilled.
        d.refresh();
        QCOMPARE(d.storageTree()->topLevelItem(0)->toolTip(2), QStringLiteral("Little room left"));
        s.lowSpaceGb = 1; // the smallest warning; the test machine's drive may itself be nearly full
        m_performance->setSettings(s);
        PerformanceDialog roomy{QString(), QString(), m_context};
        QTreeWidgetItem *roomyCache = roomy.storageTree()->topLevelItem(0);
        // Column 1 holds the folder, so this asks about the same drive the row describes.
        QStorageInfo drive(roomyCache->text(1));
        // 2 GB is twice the 1 GB warning level, which leaves room for free space to change between
        // the dialog's reading and this one. The qint64 keeps the shift from overflowing an int.
        if (drive.bytesAvailable() < (qint64(2) << 30))
            QSKIP("the cache drive itself has less than 2 GB free");
        QVERIFY(roomyCache->toolTip(2).isEmpty());
        m_performance->setSettings(editor::PerformanceSettings());
    }

    // There is nothing to compare: the test passes when each delete returns without hanging or
    // crashing.
    void closingDuringSurveyReturns()
    {
        for (int i = 0; i < 3; ++i) {
            auto *d = new PerformanceDialog(QString(), QString(), m_context);
            delete d; // the survey may still run; its result is dropped
        }
    }

    void surveyArrives()
    {
        PerformanceDialog d{QString(), QString(), m_context};
        // The macro keeps the event loop running while it polls, which lets the survey's result
        // reach the label. It gives up after 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(d.availableLabel()->text().startsWith(QStringLiteral("Decoding: ")), 20000);
        QVERIFY(d.availableLabel()->text().contains(QStringLiteral("\nEncoding: ")));
    }
};

QTEST_MAIN(TestPerformanceDialog)
#include "tst_performancedialog.moc"
