/*
 * Tests the camera model chooser in three ways: the search rule straight against the catalogue,
 * the modal dialog from inside its own event loop, and the hint text that other windows show. The
 * dialog tests go through `whileOpen`, which queues a callback, blocks in the chooser and hands
 * back the chooser's result. Choices pass through in-memory settings, under the key "cameraModel/"
 * plus the device, as "maker|model". The expected counts and first rows are those of the built-in
 * catalogue, so a change to its entries or their order has to be followed here.
 */
#include "studio/engine/cameracatalog.h"
#include "studio/ui/content/cameramodelchooser.h"
#include "studio/ui/content/sourceswindow.h"
#include "tests/support/memorysettings.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

const QString kBrcAdvice = QStringLiteral(
    "Movement: PTZ cameras page, VISCA over IP (port 52381). Picture: SDI or HDMI through a capture card, NDI "
    "through NDI Tools, or the camera's RTSP or SRT stream as a network source in Sources.");

// Runs the chooser modally and hands its open dialog to `inside`, which
// decides how it ends.
bool whileOpen(testsupport::MemorySettings &settings, const QString &device,
               const std::function<void(QDialog *, QTreeWidget *)> &inside)
{
    // The callback writes this by reference, so a chooser that returns without ever showing its
    // dialog can be told apart from one that was cancelled.
    bool ran = false;
    // Queued before the blocking call below: the zero delay lets it fire as soon as the dialog's
    // event loop turns, when the dialog is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QTreeWidget *tree = dialog ? dialog->findChild<QTreeWidget *>("cameraModels") : nullptr;
        if (!tree) {
            // A dialog without the expected tree still has to be closed, or the blocking call
            // would never return and the test run would hang.
            if (dialog)
                dialog->reject();
            return;
        }
        ran = true;
        inside(dialog, tree);
        // A failed QVERIFY or QCOMPARE returns from `inside` only, leaving the dialog open.
        // Rejecting it here ends the modal loop in that case, and also for callbacks that leave
        // the dialog open on purpose.
        if (dialog->isVisible())
            dialog->reject();
    });
    const bool stored = chooseCameraModel(nullptr, &settings, device);
    // The QFAIL macro holds a plain return, which does not fit a function with a bool result, so
    // the failure is recorded by a direct call.
    if (!ran)
        QTest::qFail("the chooser did not open", __FILE__, __LINE__);
    return stored;
}

QPushButton *okButton(QDialog *dialog)
{
    return dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
}

// Takes the first label whose object name is not "hint", so another label placed ahead of the
// detail text would be returned in its stead. Null when there is no such label.
QLabel *detailLabel(QDialog *dialog)
{
    for (QLabel *l : dialog->findChildren<QLabel *>())
        if (l->objectName() != QLatin1String("hint"))
            return l;
    return nullptr;
}

// Lists the rows a user can see, as "maker|model" in tree order. An item's isHidden() tells only
// of its own flag, so a row below a hidden category is ruled out by asking the parent too.
QStringList visibleKeys(QTreeWidget *tree)
{
    QStringList keys;
    for (int c = 0; c < tree->topLevelItemCount(); ++c)
        for (int k = 0; k < tree->topLevelItem(c)->childCount(); ++k) {
            const QTreeWidgetItem *item = tree->topLevelItem(c)->child(k);
            if (!item->isHidden() && !item->parent()->isHidden())
                keys.append(item->text(0) + QLatin1Char('|') + item->text(1));
        }
    return keys;
}

} // namespace

class TestCameraModelChooser : public QObject
{
    Q_OBJECT
private slots:
    void search_data();
    void search();
    void treeFollowsTheCatalogue();
    void storedModelIsCurrentAndDoubleClickTakesAnother();
    void typingFindsAndSelects();
    void chosenByAutomation();
    void hintFallsBackToThePrompt();
    void sourcesWindowHint();
};

void TestCameraModelChooser::search_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::newRow("nothing typed") << "" << 1069 << "Sony|BRC-AM7";
    QTest::newRow("blanks only") << "   " << 1069 << "Sony|BRC-AM7";
    // "a7iv" finds one model and "a7 iv" two, both with Alpha 7 IV first, so the blank does make a
    // difference to the search.
    QTest::newRow("alpha written a, no blanks") << "a7iv" << 1 << "Sony|Alpha 7 IV";
    QTest::newRow("alpha written a, with blank") << "a7 iv" << 2 << "Sony|Alpha 7 IV";
    QTest::newRow("maker and category") << "Sony PTZ" << 17 << "Sony|BRC-AM7";
    QTest::newRow("category and maker, other order") << "ptz canon" << 6 << "Canon|CR-N700";
    QTest::newRow("model with a comma") << "IPHONE" << 1 << "Apple|iPhone, iPad";
    QTest::newRow("one-letter model") << "leica q" << 4 << "Leica|Q";
    QTest::newRow("category word and model") << "webcams c920" << 2 << "Logitech|C920";
    QTest::newRow("nothing matches") << "no such camera" << 0 << "";
}

void TestCameraModelChooser::search()
{
    QFETCH(QString, search);
    QFETCH(int, count);
    QFETCH(QString, first);
    QStringList shown;
    for (const HardwareEntry &e : CameraCatalog::instance().entries())
        if (cameraModelMatches(e, search))
            shown.append(e.key());
    QCOMPARE(int(shown.size()), count);
    // value(0) gives an empty string for an empty list, which is what the row without matches
    // expects; at(0) would not be allowed there.
    QCOMPARE(shown.value(0), first);
}

void TestCameraModelChooser::treeFollowsTheCatalogue()
{
    const QList<HardwareEntry> &entries = CameraCatalog::instance().entries();
    QCOMPARE(&entries, &CameraCatalog::instance().entries()); // one list for the run
    testsupport::MemorySettings settings;
    // The callback never accepts, so `whileOpen` rejects the dialog and returns false, and the
    // settings must still be empty afterwards.
    QVERIFY(!whileOpen(settings, "cam", [&](QDialog *dialog, QTreeWidget *tree) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Camera model"));
        QCOMPARE(tree->headerItem()->text(0), QStringLiteral("Maker"));
        QCOMPARE(tree->headerItem()->text(1), QStringLiteral("Model"));
        QStringList categories;
        int models = 0;
        for (int c = 0; c < tree->topLevelItemCount(); ++c) {
            QTreeWidgetItem *category = tree->topLevelItem(c);
            categories.append(category->text(0));
            QVERIFY(category->isExpanded());
            QVERIFY(!(category->flags() & Qt::ItemIsSelectable));
            // `models` runs on across categories: if the first held 3 rows, the first row of the
            // second would have to carry 3. Comparing the category as well means that entries of
            // one category must stand together in the catalogue.
            for (int k = 0; k < category->childCount(); ++k, ++models) {
                // Rows stand in catalogue order and carry their position.
                const QTreeWidgetItem *item = category->child(k);
                QCOMPARE(item->data(0, Qt::UserRole).toInt(), models);
                QCOMPARE(item->text(0) + '|' + item->text(1), entries.at(models).key());
                QCOMPARE(category->text(0), entries.at(models).category);
            }
        }
        QCOMPARE(models, 1069);
        QCOMPARE(categories,
                 (QStringList{"PTZ cameras", "Studio and system cameras", "Photo cameras", "Camcorders",
                              "Cinema cameras", "Action and pocket cameras", "USB webcams", "IP and security cameras",
                              "Phones and tablets"}));
        QVERIFY(!okButton(dialog)->isEnabled()); // nothing stored, nothing current
        tree->setCurrentItem(tree->topLevelItem(0)->child(0));
        QVERIFY(okButton(dialog)->isEnabled());
        QCOMPARE(detailLabel(dialog)->text(), QStringLiteral("<b>Sony BRC-AM7</b> \u2014 ") + kBrcAdvice);
        // A category row cannot be selected but can be made current, so OK and the detail text
        // have to follow the current row and be taken back here.
        tree->setCurrentItem(tree->topLevelItem(1));
        QVERIFY(!okButton(dialog)->isEnabled());
        QVERIFY(detailLabel(dialog)->text().isEmpty());
        okButton(dialog)->click(); // disabled: the dialog stays and Cancel ends it
    }));
    QVERIFY(settings.values.isEmpty());
}

void TestCameraModelChooser::storedModelIsCurrentAndDoubleClickTakesAnother()
{
    testsupport::MemorySettings settings;
    settings.values.insert("cameraModel/cam", "Leica|Q");
    QVERIFY(whileOpen(settings, "cam", [](QDialog *dialog, QTreeWidget *tree) {
        QTreeWidgetItem *current = tree->currentItem();
        QVERIFY(current);
        QCOMPARE(current->text(0) + '|' + current->text(1), QStringLiteral("Leica|Q"));
        QVERIFY(okButton(dialog)->isEnabled());
        // A category row does not end the dialog; a model row does.
        emit tree->itemDoubleClicked(tree->topLevelItem(0), 0);
        QVERIFY(dialog->isVisible());
        QTreeWidgetItem *other = tree->topLevelItem(0)->child(1);
        // A real double click makes the row current before the signal comes; emitting the signal
        // alone does not, so it is done by hand.
        tree->setCurrentItem(other);
        emit tree->itemDoubleClicked(other, 0);
        // The dialog has closed itself by now, so `whileOpen` does not reject it and the chooser
        // returns true.
        QVERIFY(!dialog->isVisible());
    }));
    QCOMPARE(settings.values.value("cameraModel/cam").toString(), QStringLiteral("Sony|ILME-FR7"));
}

void TestCameraModelChooser::typingFindsAndSelects()
{
    testsupport::MemorySettings settings;
    QVERIFY(whileOpen(settings, "cam", [](QDialog *dialog, QTreeWidget *tree) {
        auto *find = dialog->findChild<QLineEdit *>("cameraModelSearch");
        QCOMPARE(find->placeholderText(), QStringLiteral("Find a model or maker"));
        // The rows are read on the next line without a turn of the event loop, so filtering has to
        // happen within setText().
        find->setText(QStringLiteral("Sony PTZ"));
        QCOMPARE(visibleKeys(tree).size(), 17);
        QCOMPARE(tree->currentItem()->text(1), QStringLiteral("BRC-AM7")); // none was current
        QVERIFY(!tree->topLevelItem(0)->isHidden());
        QVERIFY(tree->topLevelItem(2)->isHidden()); // no Sony photo camera is a PTZ camera
        find->setText(QStringLiteral("a7iv"));
        QCOMPARE(visibleKeys(tree), QStringList{"Sony|Alpha 7 IV"});
        QCOMPARE(tree->currentItem()->text(1), QStringLiteral("Alpha 7 IV")); // the current row was hidden
        // A search without a match must leave the current row alone: the check for Alpha 7 IV
        // after clearing the field rests on it.
        find->setText(QStringLiteral("nothing like this"));
        QVERIFY(visibleKeys(tree).isEmpty());
        find->clear();
        QCOMPARE(visibleKeys(tree).size(), 1069);
        QCOMPARE(tree->currentItem()->text(1), QStringLiteral("Alpha 7 IV")); // a shown model stays current
        okButton(dialog)->click();
    }));
    QCOMPARE(settings.values.value("cameraModel/cam").toString(), QStringLiteral("Sony|Alpha 7 IV"));
}

void TestCameraModelChooser::chosenByAutomation()
{
    testsupport::MemorySettings settings;
    QTemporaryDir dir;
    const QString picture = dir.filePath("chooser.png");
    // With a search text and a picture path the call needs no `whileOpen`: it picks the matching
    // model itself, whatever the case of the letters, and writes the picture.
    QVERIFY(chooseCameraModel(nullptr, &settings, "/dev/video3", "brc-am7", picture));
    // The device name is appended as it stands, so its leading slash gives the key a double one.
    QCOMPARE(settings.values.value("cameraModel//dev/video3").toString(), QStringLiteral("Sony|BRC-AM7"));
    QVERIFY(QFile::exists(picture));
    QCOMPARE(cameraHintText(&settings, "/dev/video3"), QStringLiteral("<b>Sony BRC-AM7</b> \u2014 ") + kBrcAdvice);
    // An unknown model returns false and leaves no key behind, not even one with an empty value.
    QVERIFY(!chooseCameraModel(nullptr, &settings, "/dev/video4", "no such camera", picture));
    QVERIFY(!settings.values.contains("cameraModel//dev/video4"));
    // Texts are escaped for the rich-text label.
    settings.values.insert("cameraModel/phone", "Android|Samsung Galaxy, Google Pixel, Xiaomi and others");
    QVERIFY(cameraHintText(&settings, "phone")
                .startsWith(QStringLiteral("<b>Android Samsung Galaxy, Google Pixel, Xiaomi and others</b> \u2014 "
                                           "Join as a guest")));
}

void TestCameraModelChooser::hintFallsBackToThePrompt()
{
    testsupport::MemorySettings settings;
    // A stored model that the catalogue does not have counts as none chosen. Missing settings and
    // a value without a model part end in the same prompt.
    settings.values.insert("cameraModel/cam", "Gone|Model 9");
    const QString prompt = cameraHintText(&settings, "cam");
    QCOMPARE(prompt,
             QStringLiteral("Press <b>\u24d8 Camera model</b> to choose this camera's model and see how its "
                            "picture reaches the studio."));
    QCOMPARE(cameraHintText(nullptr, "cam"), prompt);
    settings.values.insert("cameraModel/cam", "Sony"); // a maker alone is no model
    QCOMPARE(cameraHintText(&settings, "cam"), prompt);
}

void TestCameraModelChooser::sourcesWindowHint()
{
    SourcesWindow w;
    Source camera;
    camera.kind = int(SourceKind::Camera);
    camera.name = QStringLiteral("Camera");
    camera.path = QStringLiteral("/dev/video9"); // not connected here
    w.setScene(QStringLiteral("Studio"), {camera}, 0);
    auto *hint = w.findChild<QLabel *>("cameraHint");
    QVERIFY(hint);
    // A chosen model's hint goes straight from the bold tag to the maker, so this opening can only
    // be the prompt.
    QVERIFY(hint->text().startsWith(QLatin1String("Press <b>")));
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestCameraModelChooser)
#include "tst_cameramodelchooser.moc"
