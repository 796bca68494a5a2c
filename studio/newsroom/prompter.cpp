#include "studio/newsroom/prompter.h"

Prompter::Prompter(QObject *source, QWidget *parent)
    : QWidget(parent, Qt::Window),
      m_source(source)
{
    setObjectName(QStringLiteral("prompter"));
    setWindowTitle(tr("Prompter"));
}
