/*
 * Turns kind numbers and stored keys into panel contents, and supplies defaults and small layout
 * helpers that contents build on. Each lookup walks the table from workspaceKinds(), and anything
 * it does not know ends as the empty kind, so old or damaged settings still give a usable panel.
 */
#include "studio/workspace/workspacecontent.h"

#include "studio/workspace/emptycontent.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

WorkspaceContent::WorkspaceContent(QWidget *parent)
    : QWidget(parent)
{
}

WorkspaceContent::~WorkspaceContent()
{
    replaceWith = nullptr;
}

void WorkspaceContent::setActive(bool)
{
}

bool WorkspaceContent::letGo(QWidget *)
{
    return false;
}

void WorkspaceContent::release()
{
}

namespace {

// The pointer stays valid after the return because the table is a static list handed out as const.
const WorkspaceKind *findKind(int kind)
{
    for (const WorkspaceKind &k : workspaceKinds())
        if (k.number == kind)
            return &k;
    return nullptr;
}

} // namespace

QString WorkspaceContent::kindName(int kind)
{
    const WorkspaceKind *k = findKind(kind);
    return k ? QCoreApplication::translate("WorkspaceContent", k->name) : QString();
}

WorkspaceContent *makeContent(int kind, WorkspaceStudio *studio, const QJsonObject &settings, QWidget *parent)
{
    const WorkspaceKind *k = findKind(kind);
    // The saved settings are dropped along with the unknown kind, since they were written for
    // another content.
    if (!k || !k->make)
        return makeEmptyContent(0, studio, {}, parent);
    // The number goes along because several kinds share one maker.
    return k->make(kind, studio, settings, parent);
}

QString kindKey(int kind)
{
    const WorkspaceKind *k = findKind(kind);
    return QString::fromLatin1(k ? k->key : "empty");
}

int kindFromKey(const QString &key)
{
    for (const WorkspaceKind &k : workspaceKinds())
        if (key == QLatin1String(k.key))
            return k.number;
    return 0;
}

QHBoxLayout *headRow(QWidget *parent, QBoxLayout *layout)
{
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(4, 3, 4, 3);
    h->setSpacing(4);
    layout->addWidget(row);
    return h;
}

QVBoxLayout *flatColumn(QWidget *parent)
{
    auto *v = new QVBoxLayout(parent);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    return v;
}

// The button has no parent yet; the caller owns it until a layout or widget takes it.
QToolButton *smallToolButton(const QString &text, const QString &toolTip)
{
    auto *b = new QToolButton;
    b->setText(text);
    b->setToolTip(toolTip);
    b->setAutoRaise(true);
    return b;
}
