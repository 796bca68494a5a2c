#include "common/qtdialogs.h"

#include "common/windowplacement.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QIcon>
#include <QTreeView>

namespace {

// The theme Debian installs with the programs; a bare X session names none
// (or only hicolor, which has no action icons).
const char kIconTheme[] = "Adwaita";
// Room for the name, size, kind and whole date columns.
constexpr QSize kFileDialogSize(1000, 620);

class QtDialogSizer : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto *dialog = qobject_cast<QFileDialog *>(watched);
        if (!dialog || dialog->property("jorvSized").toBool())
            return false;
        dialog->setProperty("jorvSized", true);
        if (dialog->width() < kFileDialogSize.width() || dialog->height() < kFileDialogSize.height())
            dialog->resize(dialog->size().expandedTo(kFileDialogSize));
        QWidget *parent = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
        fitWindowToScreens(dialog, parent ? parent->frameGeometry() : QRect());
        // The size, kind and date columns as wide as what they show, whatever
        // widths were saved last time; the name takes the rest.
        if (auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView")))
            for (int column = 1; column < details->header()->count(); ++column)
                details->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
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
