/*
 * Makes the buttons, headings and labelled inputs shared by the effect rows. The icon button
 * makers differ mainly in size and pass through iconButton(), except flatButton(), which sets
 * itself up. Helpers that take a layout add the widget to it, which also gives it an owner; with a
 * null layout, placing the returned widget is up to the caller.
 */
#include "editor/ui/effects/effectrowwidgets.h"

#include "common/look.h"
#include "editor/catalog/namedicons.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QToolButton>

namespace editor {

namespace {

QToolButton *iconButton(const QString &icon, const QString &text, const QString &tip, int iconSize)
{
    auto *b = new QToolButton;
    b->setIcon(namedIcon(icon));
    // A size of 0, as compactButton() passes, keeps the icon size of the widget style.
    if (iconSize > 0)
        b->setIconSize(QSize(iconSize, iconSize));
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::TabFocus);
    if (text.isEmpty()) {
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    } else {
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    // The look styles widgets by this property; here it is true only for buttons without text.
    b->setProperty("compact", text.isEmpty());
    return b;
}

} // namespace

QString colorSwatchStyle(const QColor &color)
{
    // name() gives the colour as #rrggbb, so transparency is not shown in the swatch.
    return QStringLiteral("QToolButton { background: %1; border: 1px solid #55555c; border-radius: 3px; }")
        .arg(color.name());
}

QString changedValueStyle()
{
    return QStringLiteral("color: %1;").arg(kRowAccent.name());
}

void setStyleSheetIfChanged(QWidget *widget, const QString &sheet)
{
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

QToolButton *headerButton(const QString &icon, const QString &text, const QString &tip, QBoxLayout *layout)
{
    QToolButton *b = iconButton(icon, text, tip, 17);
    b->setMinimumSize(30, 26);
    if (layout)
        layout->addWidget(b);
    return b;
}

QToolButton *rowButton(const QString &icon, const QString &text, const QString &tip, QBoxLayout *layout)
{
    QToolButton *b = iconButton(icon, text, tip, 16);
    b->setMinimumSize(28, 26);
    if (layout)
        layout->addWidget(b);
    return b;
}

QToolButton *compactButton(const QString &icon, const QString &text, const QString &tip)
{
    return iconButton(icon, text, tip, 0);
}

QToolButton *flatButton(const QString &icon, const QString &tip)
{
    auto *b = new QToolButton;
    b->setIcon(namedIcon(icon));
    b->setIconSize(QSize(14, 14));
    b->setFixedSize(22, 22);
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::TabFocus);
    b->setProperty("compact", true);
    b->setObjectName(QStringLiteral("flat"));
    return b;
}

QToolButton *textToggle(const QString &text, const QString &tip)
{
    auto *b = new QToolButton;
    b->setText(text);
    b->setToolTip(tip);
    b->setCheckable(true);
    b->setFixedSize(26, 24);
    b->setFocusPolicy(Qt::TabFocus);
    b->setProperty("compact", true);
    return b;
}

QLabel *subHeading(const QString &text, QBoxLayout *layout)
{
    auto *l = new QLabel(text);
    l->setFont(uiFont(11, 600, 1));
    l->setStyleSheet(QStringLiteral("color: %1; padding-top: 4px;").arg(kRowAccent.name()));
    if (layout)
        layout->addWidget(l);
    return l;
}

// Puts the label left and the control right in a row of fixed height. It takes over the control
// and overrides its focus policy and minimum width, so a caller wanting others must set them
// afterwards.
QWidget *labelledRow(const QString &label, QWidget *control)
{
    auto *row = new QWidget;
    row->setFixedHeight(28);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(24, 1, 0, 1);
    h->setSpacing(6);
    auto *l = new QLabel(label);
    l->setFont(uiFont(12, 600));
    h->addWidget(l, 1);
    control->setFocusPolicy(Qt::TabFocus);
    control->setMinimumWidth(150);
    h->addWidget(control);
    return row;
}

// Returns the wrapper holding label and box, not the box itself; pass box to reach the spin box,
// or null if it is not needed. Values start at 1, so 0 cannot be entered.
QWidget *labelledSpinBox(const QString &name, const QString &label, int maximum, const QString &suffix,
                         const QString &tip, QBoxLayout *layout, QSpinBox **box)
{
    auto *w = new QWidget;
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(3);
    h->addWidget(new QLabel(label));
    auto *s = new QSpinBox;
    s->setObjectName(name);
    s->setRange(1, maximum);
    s->setSuffix(suffix);
    s->setToolTip(tip);
    h->addWidget(s);
    if (layout)
        layout->addWidget(w);
    if (box)
        *box = s;
    return w;
}

// Unlike labelledSpinBox() this returns the bare spin box, with the label as its prefix, and
// allows 0 to 500.
QSpinBox *pixelBox(const QString &name, const QString &prefix, const QString &tip, QBoxLayout *layout)
{
    auto *s = new QSpinBox;
    s->setObjectName(name);
    s->setRange(0, 500);
    s->setPrefix(prefix);
    s->setSuffix(QCoreApplication::translate("editor::EffectControls", " px"));
    s->setToolTip(tip);
    if (layout)
        layout->addWidget(s);
    return s;
}

void chooserHeading(QComboBox *chooser, const QString &text)
{
    // The item data marks a heading for callers that read it; they may replace it afterwards.
    chooser->addItem(text, QStringLiteral("heading"));
    auto *model = qobject_cast<QStandardItemModel *>(chooser->model());
    // Only a standard item model lets single items be disabled. With another model the heading
    // remains an ordinary, selectable item.
    if (!model)
        return;
    QStandardItem *item = model->item(chooser->count() - 1);
    // Clears just these two flags, so that neither mouse nor keyboard can choose the heading.
    item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
    QFont f = item->font();
    f.setWeight(QFont::Bold);
    item->setFont(f);
}

} // namespace editor
