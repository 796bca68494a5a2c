#include "studio/ui/content/cameramodelchooser.h"

#include "studio/engine/cameracatalog.h"
#include "studio/model/settingsstore.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

QString trChooser(const char *text)
{
    return QCoreApplication::translate("SourcesWindow", text);
}

QString modelDetail(const HardwareEntry &e)
{
    return QStringLiteral("<b>%1 %2</b> \u2014 %3")
        .arg(e.maker.toHtmlEscaped(), e.models.toHtmlEscaped(), e.advice.toHtmlEscaped());
}

QStringList searchWords(const QString &search)
{
    return search.simplified().toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool hasAllWords(const HardwareEntry &e, const QStringList &words)
{
    if (words.isEmpty())
        return true;
    QString model = e.models.toLower();
    model.replace(QLatin1String("alpha "), QLatin1String("a"));
    const QString haystack = (e.category + QLatin1Char(' ') + e.maker + QLatin1Char(' ') + e.models).toLower()
        + QLatin1Char(' ') + model + QLatin1Char(' ') + QString(model).remove(QLatin1Char(' '));
    for (const QString &w : words)
        if (!haystack.contains(w))
            return false;
    return true;
}

} // namespace

QString cameraModelKey(const QString &deviceId)
{
    return QStringLiteral("cameraModel/") + deviceId;
}

QString cameraHintText(const SettingsStore *settings, const QString &deviceId)
{
    const QString stored = settings ? settings->setting(cameraModelKey(deviceId)).toString() : QString();
    if (!stored.isEmpty())
        for (const HardwareEntry &e : CameraCatalog::instance().entries())
            if (e.key() == stored)
                return modelDetail(e);
    return trChooser("Press %1 to choose this camera's model and see how its picture reaches the studio.")
        .arg(QStringLiteral("<b>\u24d8 ") + trChooser("Camera model").toHtmlEscaped() + QStringLiteral("</b>"));
}

bool cameraModelMatches(const HardwareEntry &entry, const QString &search)
{
    return hasAllWords(entry, searchWords(search));
}

bool chooseCameraModel(QWidget *parent, SettingsStore *settings, const QString &deviceId, const QString &search,
                       const QString &pictureFile)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(trChooser("Camera model"));
    dialog.resize(780, 580);
    auto *box = new QVBoxLayout(&dialog);
    auto *hint =
        new QLabel(trChooser("Choose your camera's model to see how its picture reaches the studio. Type part of "
                             "the name to find it."),
                   &dialog);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setWordWrap(true);
    box->addWidget(hint);
    auto *find = new QLineEdit(&dialog);
    find->setObjectName(QStringLiteral("cameraModelSearch"));
    find->setPlaceholderText(trChooser("Find a model or maker"));
    find->setClearButtonEnabled(true);
    find->setMinimumHeight(34);
    box->addWidget(find);
    auto *tree = new QTreeWidget(&dialog);
    tree->setObjectName(QStringLiteral("cameraModels"));
    tree->setHeaderLabels({trChooser("Maker"), trChooser("Model")});
    box->addWidget(tree, 1);
    auto *detail = new QLabel(&dialog);
    detail->setWordWrap(true);
    detail->setTextFormat(Qt::RichText);
    detail->setMinimumHeight(84);
    detail->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    box->addWidget(detail);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    box->addWidget(buttons);
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    ok->setEnabled(false);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    const QString stored = settings ? settings->setting(cameraModelKey(deviceId)).toString() : QString();
    const QList<HardwareEntry> &entries = CameraCatalog::instance().entries();
    QHash<QString, QTreeWidgetItem *> categories;
    QTreeWidgetItem *remembered = nullptr;
    for (int i = 0; i < entries.size(); ++i) {
        const HardwareEntry &e = entries.at(i);
        QTreeWidgetItem *&category = categories[e.category];
        if (!category) {
            category = new QTreeWidgetItem(tree, {e.category});
            category->setFirstColumnSpanned(true);
            category->setFlags(Qt::ItemIsEnabled);
        }
        auto *item = new QTreeWidgetItem(category, {e.maker, e.models});
        item->setData(0, Qt::UserRole, i);
        if (e.key() == stored)
            remembered = item;
    }
    tree->expandAll();
    tree->resizeColumnToContents(0);
    const auto isModel = [](const QTreeWidgetItem *item) { return item && item->parent(); };
    QObject::connect(tree, &QTreeWidget::currentItemChanged, &dialog, [&](QTreeWidgetItem *current) {
        ok->setEnabled(isModel(current));
        detail->setText(isModel(current) ? modelDetail(entries.at(current->data(0, Qt::UserRole).toInt())) : QString());
    });
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, &dialog, [&](QTreeWidgetItem *item) {
        if (isModel(item))
            dialog.accept();
    });
    QObject::connect(find, &QLineEdit::textChanged, &dialog, [&](const QString &text) {
        const QStringList words = searchWords(text);
        QTreeWidgetItem *firstMatch = nullptr;
        for (int c = 0; c < tree->topLevelItemCount(); ++c) {
            QTreeWidgetItem *category = tree->topLevelItem(c);
            bool any = false;
            for (int k = 0; k < category->childCount(); ++k) {
                QTreeWidgetItem *item = category->child(k);
                const bool shown = hasAllWords(entries.at(item->data(0, Qt::UserRole).toInt()), words);
                item->setHidden(!shown);
                any = any || shown;
                if (shown && !firstMatch)
                    firstMatch = item;
            }
            category->setHidden(!any);
        }
        QTreeWidgetItem *current = tree->currentItem();
        if (!words.isEmpty() && firstMatch && (!current || current->isHidden() || !isModel(current)))
            tree->setCurrentItem(firstMatch);
    });
    if (remembered) {
        tree->setCurrentItem(remembered);
        tree->scrollToItem(remembered, QAbstractItemView::PositionAtCenter);
    }
    find->setFocus();
    if (!search.isEmpty())
        find->setText(search);

    bool take = false;
    if (!pictureFile.isEmpty()) {
        dialog.show();
        QApplication::processEvents();
        dialog.grab().save(pictureFile);
        take = ok->isEnabled();
    } else {
        take = dialog.exec() == QDialog::Accepted;
    }
    QTreeWidgetItem *current = tree->currentItem();
    if (!take || !isModel(current))
        return false;
    if (settings)
        settings->setSetting(cameraModelKey(deviceId), entries.at(current->data(0, Qt::UserRole).toInt()).key());
    return true;
}
