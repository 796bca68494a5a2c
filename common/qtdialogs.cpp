#include "common/qtdialogs.h"

#include "common/uilocale.h"
#include "common/windowplacement.h"

#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// The theme Debian installs with the programs; a bare X session names none
// (or only hicolor, which has no action icons).
const char kIconTheme[] = "Adwaita";
// The window manager's icon and keys beside a title, and the title's own margins.
constexpr int kTitleBarRoom = 120;
// Room for the name, size, kind and whole date columns.
constexpr QSize kFileDialogSize(1000, 620);

// The columns of the size, the kind and the date change, in the file dialog's model.
constexpr int kSizeColumn = 1;
constexpr int kTypeColumn = 2;
constexpr int kDateColumn = 3;

// The kinds of file the programs' dialogs list, as the system's type database
// names them in English; the catalogues give them in each language. Other
// kinds are named in the language if the database has words for it.
[[maybe_unused]] const char *const kTypeNames[] = {
    QT_TRANSLATE_NOOP("QFileDialog", "plain text document"),
    QT_TRANSLATE_NOOP("QFileDialog", "unknown"),
    QT_TRANSLATE_NOOP("QFileDialog", "MPEG-4 video"),
    QT_TRANSLATE_NOOP("QFileDialog", "QuickTime video"),
    QT_TRANSLATE_NOOP("QFileDialog", "Matroska video"),
    QT_TRANSLATE_NOOP("QFileDialog", "AVI video"),
    QT_TRANSLATE_NOOP("QFileDialog", "WebM video"),
    QT_TRANSLATE_NOOP("QFileDialog", "MXF video"),
    QT_TRANSLATE_NOOP("QFileDialog", "MPEG video"),
    QT_TRANSLATE_NOOP("QFileDialog", "MPEG-2 transport stream"),
    QT_TRANSLATE_NOOP("QFileDialog", "WAV audio"),
    QT_TRANSLATE_NOOP("QFileDialog", "MP3 audio"),
    QT_TRANSLATE_NOOP("QFileDialog", "AAC audio"),
    QT_TRANSLATE_NOOP("QFileDialog", "MPEG-4 audio"),
    QT_TRANSLATE_NOOP("QFileDialog", "FLAC audio"),
    QT_TRANSLATE_NOOP("QFileDialog", "Ogg audio"),
    QT_TRANSLATE_NOOP("QFileDialog", "Opus audio"),
    QT_TRANSLATE_NOOP("QFileDialog", "AIFF/Amiga/Mac audio"),
    QT_TRANSLATE_NOOP("QFileDialog", "Windows Media audio"),
    QT_TRANSLATE_NOOP("QFileDialog", "PNG image"),
    QT_TRANSLATE_NOOP("QFileDialog", "JPEG image"),
    QT_TRANSLATE_NOOP("QFileDialog", "Windows BMP image"),
    QT_TRANSLATE_NOOP("QFileDialog", "TIFF image"),
    QT_TRANSLATE_NOOP("QFileDialog", "WebP image"),
    QT_TRANSLATE_NOOP("QFileDialog", "GIF image"),
    QT_TRANSLATE_NOOP("QFileDialog", "SVG image"),
    QT_TRANSLATE_NOOP("QFileDialog", "SubRip subtitles"),
    QT_TRANSLATE_NOOP("QFileDialog", "WebVTT subtitles"),
    QT_TRANSLATE_NOOP("QFileDialog", "JSON document"),
    QT_TRANSLATE_NOOP("QFileDialog", "XML document"),
    QT_TRANSLATE_NOOP("QFileDialog", "CSV document"),
    QT_TRANSLATE_NOOP("QFileDialog", "TSV document"),
    QT_TRANSLATE_NOOP("QFileDialog", "HTML document"),
    QT_TRANSLATE_NOOP("QFileDialog", "application log"),
    QT_TRANSLATE_NOOP("QFileDialog", "STL 3D model"),
    QT_TRANSLATE_NOOP("QFileDialog", "glTF model"),
    QT_TRANSLATE_NOOP("QFileDialog", "Microsoft PowerPoint Presentation"),
    QT_TRANSLATE_NOOP("QFileDialog", "PowerPoint 2007 show"),
};

// What the system's type database calls a kind of file, by language ("" for
// its English), read from its own file: Qt gives only the words of the
// process's locale, which need not be the interface's.
QHash<QString, QString> typeWords(const QString &type)
{
    static QHash<QString, QHash<QString, QString>> known;
    if (const auto it = known.constFind(type); it != known.constEnd())
        return *it;
    QHash<QString, QString> words;
    QFile file(QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("mime/%1.xml").arg(type)));
    if (file.open(QIODevice::ReadOnly)) {
        QXmlStreamReader xml(&file);
        if (xml.readNextStartElement())
            while (xml.readNextStartElement()) {
                if (xml.name() != QLatin1String("comment")) {
                    xml.skipCurrentElement();
                    continue;
                }
                const QString language = xml.attributes().value(QLatin1String("xml:lang")).toString();
                words.insert(language, xml.readElementText());
            }
    }
    known.insert(type, words);
    return words;
}

// A file's kind in the interface's language: the catalogue's words, else the
// type database's own in that language, else its English.
QString typeInLanguage(const QFileInfo &info)
{
    static const QMimeDatabase types;
    const QMimeType type = types.mimeTypeForFile(info);
    const QHash<QString, QString> words = typeWords(type.name());
    const QString english = words.value(QString(), type.comment());
    const QByteArray source = english.toUtf8();
    const QString ours = QCoreApplication::translate("QFileDialog", source.constData());
    if (ours != english)
        return ours;
    const QString language = qApp->property("uiLanguage").toString();
    return words.value(language, english);
}
// Beyond the side panel's widest place, so that its name never touches the edge.
constexpr int kSidebarAir = 8;

// Qt writes the sizes, kinds and dates of the file dialog in the system's
// language; this writes them in the interface's.
class LocalDatesDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() != kSizeColumn && index.column() != kTypeColumn && index.column() != kDateColumn)
            return;
        QModelIndex source = index;
        const QAbstractItemModel *model = index.model();
        while (auto *proxy = qobject_cast<const QAbstractProxyModel *>(model)) {
            source = proxy->mapToSource(source);
            model = proxy->sourceModel();
        }
        auto *files = qobject_cast<const QFileSystemModel *>(model);
        if (!files)
            return;
        const QFileInfo info = files->fileInfo(source);
        if (index.column() == kDateColumn)
            option->text = uiLocale().toString(info.lastModified(), QLocale::ShortFormat);
        else if (index.column() == kTypeColumn)
            option->text = info.isFile() ? typeInLanguage(info) : option->text;
        else if (!info.isDir())
            option->text = uiLocale().formattedDataSize(info.size());
    }
};

// The letter a key's text marks for Alt, lower-cased; null when it marks none.
QChar markedLetter(const QString &text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != u'&')
            continue;
        if (text.at(i + 1) != u'&')
            return text.at(i + 1).toLower();
        ++i; // "&&" is a written ampersand
    }
    return {};
}

// Every key of a question reached with Alt: one that marks no letter of its
// own (Qt's Discard, a translation without one) marks its first letter no
// other key of the question has.
void markEveryKey(QMessageBox *box)
{
    QList<QChar> taken;
    for (QAbstractButton *key : box->buttons())
        if (const QChar letter = markedLetter(key->text()); !letter.isNull())
            taken << letter;
    for (QAbstractButton *key : box->buttons()) {
        QString text = key->text();
        if (!markedLetter(text).isNull())
            continue;
        for (qsizetype i = 0; i < text.size(); ++i)
            if (text.at(i).isLetter() && !taken.contains(text.at(i).toLower())) {
                taken << text.at(i).toLower();
                key->setText(text.insert(i, u'&'));
                break;
            }
    }
}

// A dialog no narrower than its title as the window manager writes it, beside
// the manager's icon and keys: a short question's dialog otherwise has its
// title cut in the middle ("Renam...sition").
void fitTitle(QDialog *dialog)
{
    const QString title = dialog->windowTitle();
    if (title.isEmpty())
        return;
    QFont bold = QApplication::font(dialog);
    bold.setBold(true);
    const int need = QFontMetrics(bold).horizontalAdvance(title) + kTitleBarRoom;
    const QScreen *screen = dialog->screen();
    const int most = screen ? screen->availableGeometry().width() - 40 : need;
    const int width = std::min(need, most);
    if (dialog->width() < width)
        dialog->resize(width, dialog->height());
}

class QtDialogSizer : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        if (auto *box = qobject_cast<QMessageBox *>(watched))
            markEveryKey(box);
        if (auto *any = qobject_cast<QDialog *>(watched); any && any->isWindow())
            fitTitle(any);
        auto *dialog = qobject_cast<QFileDialog *>(watched);
        if (!dialog || dialog->property("jorvSized").toBool())
            return false;
        dialog->setProperty("jorvSized", true);
        // A start folder that does not exist (Videos in a fresh home) leaves its
        // name typed as a file to open; there is no such file to open.
        if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            name && dialog->acceptMode() == QFileDialog::AcceptOpen && !name->text().isEmpty()
            && !QFileInfo::exists(dialog->directory().filePath(name->text())))
            name->clear();
        if (dialog->width() < kFileDialogSize.width() || dialog->height() < kFileDialogSize.height())
            dialog->resize(dialog->size().expandedTo(kFileDialogSize));
        QWidget *parent = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
        fitWindowToScreens(dialog, parent ? parent->frameGeometry() : QRect());
        // The side panel as wide as its places' names in the language shown.
        auto *sidebar = dialog->findChild<QListView *>(QStringLiteral("sidebar"));
        auto *splitter = dialog->findChild<QSplitter *>(QStringLiteral("splitter"));
        if (sidebar && splitter && splitter->count() == 2) {
            const int want = sidebar->sizeHintForColumn(0) + 2 * sidebar->frameWidth()
                + sidebar->verticalScrollBar()->sizeHint().width() + kSidebarAir;
            const QList<int> sizes = splitter->sizes();
            const int total = std::max(sizes.value(0) + sizes.value(1), dialog->width());
            if (sizes.value(0) < want)
                splitter->setSizes({want, std::max(0, total - want)});
        }
        // The size, kind and date columns as wide as what they show, whatever
        // widths were saved last time; the name takes the rest.
        if (auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView"))) {
            for (int column = 1; column < details->header()->count(); ++column)
                details->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
            if (!qApp->property("uiLanguage").toString().isEmpty())
                details->setItemDelegate(new LocalDatesDelegate(details));
        }
        return false;
    }
};

} // namespace

void prepareQtDialogs(QApplication *app)
{
    if (!app || app->property("jorvQtDialogs").toBool())
        return;
    app->setProperty("jorvQtDialogs", true);
    const QString theme = QIcon::themeName();
    if (theme.isEmpty() || theme == QLatin1String("hicolor"))
        QIcon::setThemeName(QString::fromLatin1(kIconTheme));
    QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
    app->installEventFilter(new QtDialogSizer(app));
}
