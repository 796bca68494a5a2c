#include "studio/graphics/titleswindow.h"

TitlesWindow::TitlesWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("titleswindow"));
    setWindowTitle(tr("Titles"));
    resize(640, 420);
}

void TitlesWindow::load(const QJsonObject &titles)
{
    m_titles = titles;
}
