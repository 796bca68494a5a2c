#include "studio/graphics/introwindow.h"

#include <algorithm>

IntroWindow::IntroWindow(Database *, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("introwindow"));
    setWindowTitle(tr("Intro / Outro"));
    resize(720, 480);
}

void IntroWindow::addIntro(int kind, const QString &title)
{
    IntroItem item;
    item.style = std::clamp(kind, 0, kKindCount - 1);
    item.name = title;
    item.title = title;
    item.subtitle = tr("Subtitle");
    m_items.append(item);
    m_selected = int(m_items.size()) - 1;
    emit itemsChanged(m_items);
}

QWidget *IntroWindow::showGallery()
{
    auto *gallery = new QWidget(this, Qt::Window);
    gallery->setAttribute(Qt::WA_DeleteOnClose);
    gallery->setObjectName(QStringLiteral("introgallery"));
    gallery->setWindowTitle(tr("Intro gallery"));
    gallery->resize(1040, 640);
    gallery->show();
    return gallery;
}
