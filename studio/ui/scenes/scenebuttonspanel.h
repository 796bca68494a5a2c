#pragma once

#include <QColor>
#include <QList>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

class QGridLayout;

// A scene key that paints itself: lit with its tally colour or unlit.
class TallyKey : public QPushButton
{
    Q_OBJECT
public:
    TallyKey(const QString &name, int number, QWidget *parent = nullptr);
    ~TallyKey() override;
    QString name() const { return m_name; }
    int number() const { return m_number; }
    QColor tally() const { return m_tally; }
    // An invalid colour is unlit; repaints only on a change.
    void setTally(const QColor &tally);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    int m_number = 0;
    QColor m_tally;
};

// The switcher rows: one PROGRAM and one PREVIEW key per scene.
class SceneButtonsPanel : public QWidget
{
    Q_OBJECT
public:
    explicit SceneButtonsPanel(QWidget *parent = nullptr);
    ~SceneButtonsPanel() override;
    // Rebuilds the keys only when the names change; -1: no scene there.
    void setScenes(const QStringList &names, int programRow, int previewRow);
    QList<TallyKey *> programKeys() const { return m_programKeys; }
    QList<TallyKey *> previewKeys() const { return m_previewKeys; }

signals:
    void programClicked(int index);
    void previewClicked(int index);
    void menuRequested(int index, QPoint globalPosition);

private:
    void rebuild(const QStringList &names);
    QWidget *makeRowLabel(const QString &text, const QColor &color);
    TallyKey *makeKey(int index);

    QWidget *m_keys = nullptr;
    QGridLayout *m_grid = nullptr;
    QStringList m_names;
    QList<TallyKey *> m_programKeys;
    QList<TallyKey *> m_previewKeys;
};
