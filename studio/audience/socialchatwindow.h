#pragma once

#include <QWidget>

class AudienceHub;
class Database;

// Comments of every platform in one list.
class SocialChatWindow : public QWidget
{
    Q_OBJECT
public:
    explicit SocialChatWindow(AudienceHub *audience, Database *database, QWidget *parent = nullptr);

    // The keys of the window, until the chat module fills them.
    void connectFilled() {}
    void connectWithBroadcast() {}
    void airNextQueued() {}
    void airSelected() {}
    void queueSelected() {}
};
