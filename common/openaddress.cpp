/*
 * Tries the desktop first and, if that fails, builds a small dialog around the address and returns
 * false at once. The dialog then lives on by itself: it is shown without an event loop of its own,
 * and its widgets and connections belong to it and go when it closes.
 */
#include "common/openaddress.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr char kContext[] = "OpenAddress";

} // namespace

bool openAddress(const QUrl &url, QWidget *parent)
{
    if (QDesktopServices::openUrl(url))
        return true;
    const bool folder = url.isLocalFile();
    // A local folder is shown as a path with the platform's separators, ready to paste into a file
    // manager, not as a file URL.
    const QString address = folder ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString();
    auto *box = new QDialog(parent);
    box->setObjectName(QStringLiteral("addressToCopy"));
    // Nothing keeps a pointer to the box, so closing it has to free it; reject() counts as closing
    // here.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(folder ? QCoreApplication::translate(kContext, "Folder")
                               : QCoreApplication::translate(kContext, "Web page"));
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(
        new QLabel(folder
                       ? QCoreApplication::translate(kContext, "No file manager opened the folder. Its place, to copy:")
                       : QCoreApplication::translate(kContext, "No web browser opened the page. Its address, to copy:"),
                   box));
    auto *field = new QLineEdit(address, box);
    field->setObjectName(QStringLiteral("address"));
    field->setReadOnly(true);
    field->setMinimumWidth(field->fontMetrics().horizontalAdvance(address) + 24);
    layout->addWidget(field);
    auto *keys = new QDialogButtonBox(QDialogButtonBox::Close, box);
    QPushButton *copy = keys->addButton(QCoreApplication::translate(kContext, "Copy"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("copyAddress"));
    // The address is captured by copy because the click comes after this function has returned.
    QObject::connect(copy, &QPushButton::clicked, box, [field, address] {
        QGuiApplication::clipboard()->setText(address);
        field->selectAll();
    });
    QObject::connect(keys, &QDialogButtonBox::rejected, box, &QDialog::reject);
    layout->addWidget(keys);
    box->show();
    field->selectAll();
    field->setFocus();
    return false;
}
