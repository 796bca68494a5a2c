#pragma once

#include <QHash>
#include <QImage>
#include <QStringList>
#include <QWidget>

#include <memory>

class Newsroom;
class QTextDocument;
class QTimer;
class StudioClock;

// The presenter's reading screen: the scripts of one show in large letters,
// scrolled past a reading line at 30% of the height, mirrored on request.
class Prompter : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxSpeed = 10;
    static constexpr int kMinFontSize = 24;
    static constexpr int kMaxFontSize = 200;
    static constexpr int kTickMs = 16;
    static constexpr int kRebuildMs = 250;
    // The clock's steady time moves the text; tests hand a manual one.
    explicit Prompter(Newsroom *newsroom, QWidget *parent = nullptr, std::shared_ptr<const StudioClock> clock = {});
    ~Prompter() override;

    Newsroom *newsroom() const { return m_newsroom; }
    void setScript(const QString &rundownId);
    QString rundownId() const { return m_rundownId; }
    void setRunning(bool running);
    bool isRunning() const { return m_running; }
    bool running() const { return isRunning(); }
    void setSpeed(int speed);
    int speed() const { return m_speed; }
    void setFontSize(int size);
    int fontSize() const { return m_fontSize; }
    void setMirror(bool mirror);
    bool isMirrored() const { return m_mirror; }
    bool mirrored() const { return isMirrored(); }
    void setShowInstructions(bool show);
    bool showsInstructions() const { return m_showInstructions; }

    void jumpToStory(const QString &storyId, bool glide);
    void stepStory(int step);
    // 0..screens-1 full screen on that screen; any other index a normal window.
    void showOnScreen(int screen);
    QImage renderToImage(const QSize &size);
    QImage picture(const QSize &size) { return renderToImage(size); }

    // Lays the show out again now, keeping the reader's place.
    void rebuild();
    // One step of the scroll by the time since the last; the tick timer calls it.
    void tick();

    double position() const { return m_position; }
    void setPosition(double y);
    bool gliding() const { return m_target >= 0; }
    bool ticking() const;
    double documentHeight() const;
    double storyTop(const QString &storyId) const;
    QString storyAt(double y) const;
    QStringList storyOrder() const { return m_order; }
    // The laid-out text, one entry per block.
    QStringList blockTexts() const;
    const QTextDocument *document() const { return m_document; }

signals:
    void stateChanged();

protected:
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void restartClock();
    void clampPosition();
    int textWidth() const;

    Newsroom *m_newsroom = nullptr;
    QString m_rundownId;
    QTextDocument *m_document = nullptr;
    QHash<QString, int> m_anchors;
    QStringList m_order;
    QTimer *m_tick = nullptr;
    QTimer *m_rebuild = nullptr;
    std::shared_ptr<const StudioClock> m_clock;
    qint64 m_lastTick = 0;
    double m_position = 0;
    double m_target = -1;
    bool m_running = false;
    int m_speed = 3;
    int m_fontSize = 64;
    bool m_mirror = false;
    bool m_showInstructions = true;
};
