#include "studio/audience/socialchatwindow.h"

SocialChatWindow::SocialChatWindow(AudienceHub *, Database *, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("socialchatwindow"));
    setWindowTitle(tr("Social Chat"));
    resize(720, 480);
}
