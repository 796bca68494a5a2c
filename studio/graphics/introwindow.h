#pragma once

#include "studio/graphics/introitem.h"

#include <QList>
#include <QWidget>

class Database;

// Openings and closings of the show.
class IntroWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kKindCount = 34;

    explicit IntroWindow(Database *database, QWidget *parent = nullptr);

    // Which row is on air; -1 for none.
    void setPlayingIndex(int index) { m_playingIndex = index; }
    int playingIndex() const { return m_playingIndex; }

    const QList<IntroItem> &items() const { return m_items; }
    int selected() const { return m_selected; }
    // A new intro of an animation kind (kept to the kinds) with the title and
    // the default subtitle, selected.
    void addIntro(int kind, const QString &title);
    // The gallery of animations, a window of its own (deleted on close),
    // opened for the selected intro or a default one.
    QWidget *showGallery();

signals:
    // The list changed; the studio plays intros from it.
    void itemsChanged(const QList<IntroItem> &items);

private:
    QList<IntroItem> m_items;
    int m_selected = -1;
    int m_playingIndex = -1;
};
