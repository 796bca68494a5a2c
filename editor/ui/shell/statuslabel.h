#pragma once

#include <QDateTime>
#include <QLabel>
#include <QList>

class QMenu;
class QTimer;

namespace editor {

// A one-line notice that never widens its bar: a text longer than the room
// keeps its start and ends in an ellipsis, and stands whole, wrapped at its
// words, in a note the owner lays out just below the bar, until the notice
// goes: the note takes its own room, so it covers nothing under the bar.
// The last notices are kept: a click on the line lists them to read again.
class StatusLabel : public QLabel
{
    Q_OBJECT
    // What it paints, for those who measure what a window shows.
    Q_PROPERTY(QString shownText READ shownText)
    Q_PROPERTY(QFont shownFont READ font)
    Q_PROPERTY(int shownRoom READ shownRoom)
public:
    static constexpr int kKeptNotices = 10;

    explicit StatusLabel(QWidget *parent = nullptr);

    // Shows a notice for as long as it takes to read, never shorter than shortestMs.
    void showText(const QString &text);
    void setShortestMs(int ms) { m_shortestMs = ms; }
    // The notice goes, its whole note with it; it stays among the last ones.
    void clearNotice();
    // The text as painted at the label's present width.
    QString shownText() const;
    int shownRoom() const { return contentsRect().width(); }
    // How long a notice stays, at least `shortest`: longer ones as long as
    // they take to read.
    static int readingMs(const QString &text, int shortest);
    // The last notices, the newest first.
    QStringList lastNotices() const;
    // The list a click opens, filled now.
    void fillLastNotices(QMenu *menu);
    // The whole note, for the owner's layout; hidden while the line has room.
    QLabel *wholeNote() const { return m_whole; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Notice
    {
        QDateTime at;
        QString text;
    };
    // Shows the text, and its whole note while the line cuts it.
    void present(const QString &text);
    void placeWhole();

    QList<Notice> m_notices;
    QLabel *m_whole = nullptr;
    QTimer *m_clear = nullptr;
    int m_shortestMs = 5000;
};

} // namespace editor
