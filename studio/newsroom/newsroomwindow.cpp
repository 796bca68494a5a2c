#include "studio/newsroom/newsroomwindow.h"

NewsroomWindow::NewsroomWindow(Newsroom *newsroom, MosServer *mos, QObject *prompter, QWidget *parent)
    : QWidget(parent, Qt::Window),
      m_newsroom(newsroom),
      m_mos(mos),
      m_prompter(prompter)
{
    setObjectName(QStringLiteral("newsroomwindow"));
    setWindowTitle(tr("Newsroom"));
    resize(640, 420);
}
