#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QHBoxLayout;
class QToolButton;
class QVBoxLayout;
struct WorkspaceStudio;

// What one workspace panel shows. The panel always calls release() before it
// deletes a content, so what a content holds goes back first.
class WorkspaceContent : public QWidget
{
    Q_OBJECT
public:
    explicit WorkspaceContent(QWidget *parent = nullptr);
    ~WorkspaceContent() override;

    // Set by the panel; asks it (queued) for a content of another kind in this one's place.
    std::function<void(int kind)> replaceWith;
    int kind = 0;

    // Everything needed to make the same content again.
    virtual QJsonObject settings() const = 0;
    // Pictures, sound, timers and network work run only while active.
    virtual void setActive(bool active);
    virtual QString title() const = 0;
    // True when this content showed that studio window and has let go of it.
    virtual bool letGo(QWidget *window);
    virtual void release();

    // The translated name of a kind; empty outside the table.
    static QString kindName(int kind);

signals:
    void changed();
};

// A content maker: kind, the window's studio record, saved settings, the panel.
using WorkspaceContentMaker = WorkspaceContent *(*)(int kind, WorkspaceStudio *studio, const QJsonObject &settings,
                                                    QWidget *parent);

// One registered kind of content.
struct WorkspaceKind
{
    int number = 0;
    const char *key = "";
    const char *name = ""; // translated in the context WorkspaceContent
    WorkspaceContentMaker make = nullptr;
};

// Every kind, by number.
const QList<WorkspaceKind> &workspaceKinds();

WorkspaceContent *makeContent(int kind, WorkspaceStudio *studio, const QJsonObject &settings, QWidget *parent);
// "empty" outside the table.
QString kindKey(int kind);
// Exact comparison; 0 for a key no kind bears.
int kindFromKey(const QString &key);

// A row of controls above a content's picture, added to the layout.
QHBoxLayout *headRow(QWidget *parent, QBoxLayout *layout);
// The main layout of most contents: no margins, no spacing.
QVBoxLayout *flatColumn(QWidget *parent);
QToolButton *smallToolButton(const QString &text, const QString &toolTip);
