// Qt's own file dialog in the programs' look on a 1280x800 screen under a
// title bar: its tool keys show their icons at a readable size, it opens
// within the work area, and its size, kind and date columns show whole.
#include "common/languageinstaller.h"
#include "common/look.h"
#include "common/translator.h"
#include "common/uilocale.h"
#include "tests/support/offscreenscreen.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace {

// The width of what a key draws over its own background, read back from its picture.
int inkWidth(QWidget &key)
{
    const QImage picture = key.grab().toImage();
    const QColor ground = picture.pixelColor(picture.width() / 2, 3);
    int left = picture.width();
    int right = -1;
    for (int y = 3; y < picture.height() - 3; ++y)
        for (int x = 3; x < picture.width() - 3; ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green())
                    + std::abs(c.blue() - ground.blue()) > 90) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    return right < left ? 0 : right - left + 1;
}

// Qt's own dialog shown in detail, once it lists the one file of its folder; null if not.
QTreeView *shownDetails(QFileDialog &dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!QTest::qWaitForWindowExposed(&dialog) || !details)
        return nullptr;
    const bool listed = QTest::qWaitFor([details] { return details->model()->rowCount(details->rootIndex()) == 1; });
    return listed ? details : nullptr;
}

} // namespace

class TstQtDialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { applyLook(qApp, false, false); }
    void fileDialogWhole();
    void missingStartFolderTypesNoName_data();
    void missingStartFolderTypesNoName();
    void fileDialogInTheLanguage_data();
    void fileDialogInTheLanguage();
    void messageKeysInTheLanguage_data();
    void messageKeysInTheLanguage();
    void fileKindsInTheLanguage_data();
    void fileKindsInTheLanguage();
};

void TstQtDialogs::fileDialogWhole()
{
    // The least an icon of a tool key spans.
    constexpr int kLeastIcon = 10;
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("a long enough project name.jorvedit")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    QFileDialog dialog(nullptr, QStringLiteral("Open project"), folder.path());
    QTreeView *details = shownDetails(dialog);
    QVERIFY(details);
    QTest::qWait(100);
    QVERIFY2(dialog.screen()->availableGeometry().contains(dialog.frameGeometry()),
             qPrintable(QStringLiteral("%1x%2").arg(dialog.width()).arg(dialog.height())));
    QStringList faults;
    for (QToolButton *key : dialog.findChildren<QToolButton *>())
        if (key->isVisible() && !key->icon().isNull() && inkWidth(*key) < kLeastIcon)
            faults << QStringLiteral("%1 draws %2 px").arg(key->objectName()).arg(inkWidth(*key));
    QHeaderView *header = details->header();
    for (int column = 1; column < header->count(); ++column) {
        const QString text = details->model()->index(0, column, details->rootIndex()).data().toString();
        const int need = details->fontMetrics().horizontalAdvance(text) + 6;
        if (header->sectionSize(column) < need)
            faults << QStringLiteral("column %1 %2 of %3 px").arg(column).arg(header->sectionSize(column)).arg(need);
        if (header->sectionViewportPosition(column) + header->sectionSize(column) > details->viewport()->width())
            faults << QStringLiteral("column %1 beyond the view").arg(column);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

namespace {

// The text a view's delegate draws in a cell.
struct DrawnCell : QStyledItemDelegate
{
    using QStyledItemDelegate::initStyleOption;
};

QString drawnCell(QAbstractItemView *view, const QModelIndex &index)
{
    auto *delegate = qobject_cast<QStyledItemDelegate *>(view->itemDelegateForIndex(index));
    if (!delegate)
        return index.data().toString();
    QStyleOptionViewItem option;
    option.initFrom(view);
    const auto init = &DrawnCell::initStyleOption;
    (delegate->*init)(&option, index);
    return option.text;
}

// A language installed as the programs install it, for as long as it lives.
struct Installed
{
    Translator translator;
    explicit Installed(const QString &code)
    {
        LanguagePolicy policy;
        policy.publishWithoutCatalogue = true;
        LanguageInstaller(policy).install(qApp, code, &translator);
    }
    ~Installed()
    {
        QCoreApplication::removeTranslator(&translator);
        qApp->setProperty("uiLanguage", QVariant());
    }
};

void addLanguages()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("ru") << "ru";
    QTest::newRow("hy") << "hy";
}

} // namespace

void TstQtDialogs::missingStartFolderTypesNoName_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("open") << false;
    QTest::newRow("save") << true;
}

// Opened at a folder that does not exist yet (Videos in a fresh home), Qt's
// dialog shows the folder above: to open, no name is typed in it; to save, the
// proposed name stays.
void TstQtDialogs::missingStartFolderTypesNoName()
{
    QFETCH(bool, save);
    QTemporaryDir home;
    QFileDialog dialog(nullptr, QString(), QDir(home.path()).filePath(QStringLiteral("Videos")));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (!save)
        dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    QCOMPARE(QDir(dialog.directory()).canonicalPath(), QDir(home.path()).canonicalPath());
    QCOMPARE(name->text(), save ? QStringLiteral("Videos") : QString());
}

void TstQtDialogs::fileDialogInTheLanguage_data()
{
    addLanguages();
}

// Qt's file dialog speaks the interface's language, Armenian too, which Qt
// has no words for: its labels and keys, and the date of a file in the
// interface's own form.
void TstQtDialogs::fileDialogInTheLanguage()
{
    QFETCH(QString, language);
    Installed installed(language);
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("take.mov")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(3000, 'x'));
    file.close();
    QFileDialog dialog(nullptr, QString(), folder.path());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QTreeView *details = shownDetails(dialog);
    QVERIFY(details);
    QStringList english;
    for (const char *name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
        auto *label = dialog.findChild<QLabel *>(QLatin1String(name));
        QVERIFY2(label, name);
        if (QRegularExpression(QStringLiteral("[A-Za-z]{2,}")).match(label->text()).hasMatch())
            english << label->text();
    }
    for (QPushButton *key : dialog.findChild<QDialogButtonBox *>()->findChildren<QPushButton *>())
        if (QRegularExpression(QStringLiteral("[A-Za-z]{2,}")).match(key->text()).hasMatch())
            english << key->text();
    for (int column = 0; column < details->header()->count(); ++column) {
        const QString title = details->model()->headerData(column, Qt::Horizontal).toString();
        if (QRegularExpression(QStringLiteral("[A-Za-z]{2,}")).match(title).hasMatch())
            english << title;
    }
    QVERIFY2(english.isEmpty(), qPrintable(english.join(QStringLiteral(", "))));
    // The side panel shows its places' names whole ("Computer" is a long word in some languages).
    auto *sidebar = dialog.findChild<QListView *>(QStringLiteral("sidebar"));
    QVERIFY(sidebar);
    QVERIFY(QTest::qWaitFor([sidebar] { return sidebar->model()->rowCount() > 0 && sidebar->width() > 0; }));
    QStringList cut;
    for (int i = 0; i < sidebar->model()->rowCount(); ++i) {
        const QModelIndex place = sidebar->model()->index(i, 0);
        const QRect at = sidebar->visualRect(place);
        const int text = sidebar->fontMetrics().horizontalAdvance(place.data().toString());
        const int need = text + sidebar->iconSize().width() + 8;
        if (at.left() + need > sidebar->viewport()->width())
            cut << QStringLiteral("%1 (%2 > %3)").arg(place.data().toString()).arg(need).arg(sidebar->viewport()->width());
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
    const QModelIndex row = details->model()->index(0, 0, details->rootIndex());
    const QDateTime modified = QFileInfo(file.fileName()).lastModified();
    QCOMPARE(drawnCell(details, row.siblingAtColumn(3)), uiLocale().toString(modified, QLocale::ShortFormat));
    QCOMPARE(drawnCell(details, row.siblingAtColumn(1)), uiLocale().formattedDataSize(3000));
}

void TstQtDialogs::messageKeysInTheLanguage_data()
{
    addLanguages();
    QTest::newRow("en") << "en";
}

// A question's Yes and No keys in the interface's language, and every key of
// the save question reached with Alt and a letter of its own.
void TstQtDialogs::messageKeysInTheLanguage()
{
    QFETCH(QString, language);
    Installed installed(language);
    QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
    for (QAbstractButton *key : box.buttons())
        QVERIFY2(language == QLatin1String("en")
                     || !QRegularExpression(QStringLiteral("[A-Za-z]{2,}")).match(key->text()).hasMatch(),
                 qPrintable(key->text()));
    // The save question as it shows: each key reached with Alt and its own letter.
    QMessageBox save(QMessageBox::Question, QString(), QString(),
                     QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    save.show();
    QVERIFY(QTest::qWaitForWindowExposed(&save));
    QStringList letters;
    for (QAbstractButton *key : save.buttons()) {
        const QKeySequence alt = QKeySequence::mnemonic(key->text());
        QVERIFY2(!alt.isEmpty(), qPrintable(key->text()));
        QVERIFY2(!letters.contains(alt.toString()), qPrintable(key->text()));
        letters << alt.toString();
    }
}

void TstQtDialogs::fileKindsInTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("kind");
    const QByteArray text("Take 3, the guest's answer\n");
    const QByteArray subtitles("1\n00:00:01,000 --> 00:00:02,000\nHello\n");
    QTest::newRow("ru text") << "ru" << "notes.txt" << text << QStringLiteral("Текстовый документ");
    QTest::newRow("hy text") << "hy" << "notes.txt" << text << QStringLiteral("Պարզ տեքստային փաստաթուղթ");
    QTest::newRow("ru film") << "ru" << "take.mp4" << QByteArray(64, 'x') << QStringLiteral("Видео MPEG-4");
    QTest::newRow("hy film") << "hy" << "take.mp4" << QByteArray(64, 'x') << QStringLiteral("MPEG-4 տեսանյութ");
    QTest::newRow("ru sound") << "ru" << "voice.wav" << QByteArray(64, 'x') << QStringLiteral("Звук WAV");
    QTest::newRow("hy sound") << "hy" << "voice.wav" << QByteArray(64, 'x') << QStringLiteral("WAV ձայն");
    QTest::newRow("ru subtitles") << "ru" << "lines.srt" << subtitles << QStringLiteral("Субтитры SubRip");
    QTest::newRow("hy subtitles") << "hy" << "lines.srt" << subtitles << QStringLiteral("SubRip ենթագրեր");
    // A kind the catalogues do not name: the system's own words for it in the language.
    QTest::newRow("ru book") << "ru" << "book.epub" << QByteArray(64, 'x') << QStringLiteral("Электронная книга");
    QTest::newRow("en text") << "en" << "notes.txt" << text << QStringLiteral("plain text document");
}

// The kind of a file Qt's file dialog lists, in the interface's language
// whatever the system's, its column as wide as the words.
void TstQtDialogs::fileKindsInTheLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, kind);
    Installed installed(language);
    QTemporaryDir folder;
    QFile file(folder.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    QFileDialog dialog(nullptr, QString(), folder.path());
    QTreeView *details = shownDetails(dialog);
    QVERIFY(details);
    const QModelIndex row = details->model()->index(0, 0, details->rootIndex());
    QCOMPARE(drawnCell(details, row.siblingAtColumn(2)), kind);
    // Its column as wide as the words and the cell's margins on both sides,
    // once the header has fitted the sections to what they show (a later pass
    // than the one that draws the words).
    const int margins = 2 * (details->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, details) + 1);
    const int need = details->fontMetrics().horizontalAdvance(kind) + margins;
    QTRY_VERIFY2_WITH_TIMEOUT(details->header()->sectionSize(2) >= need,
             qPrintable(QStringLiteral("%1 < %2").arg(details->header()->sectionSize(2)).arg(need)), 20000);
}

JORV_TEST_MAIN_ON_SCREEN(TstQtDialogs, 1280, 775)
#include "tst_qtdialogs.moc"
