#pragma once

#include <QColor>
#include <QDateTime>
#include <QDialog>
#include <QList>

#include <functional>
#include <memory>

class QButtonGroup;
class QGridLayout;
class QLabel;
class QPushButton;
class QTableWidget;
class StudioClock;

// A big clock with unlit segments behind its digits.
class LedClock : public QWidget
{
public:
    LedClock(const QString &caption, const QColor &colour, QWidget *parent = nullptr);
    ~LedClock() override;
    void setText(const QString &text);
    QString text() const { return m_text; }
    void setColour(const QColor &colour);
    QColor colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_caption;
    QString m_text = QStringLiteral("00:00:00");
    QColor m_colour;
};

// The view of whoever watches the air: clocks, a router of every scene and
// the as-run log. Everything it shows comes through its providers and
// everything it does goes back through two of them.
class MasterControlWindow : public QDialog
{
    Q_OBJECT
public:
    struct SceneItem
    {
        qint64 id = 0;
        QString name;
        bool operator==(const SceneItem &) const = default;
    };
    struct Providers
    {
        std::function<QList<SceneItem>()> sceneList;
        std::function<qint64()> programSceneId;
        std::function<qint64()> previewSceneId;
        std::function<bool()> isLive;
        std::function<bool()> isRecording;
        std::function<QString()> airTime;
        std::function<bool(QDateTime *when, QString *text)> nextEvent;
        std::function<void(int row)> putInPreview;
        std::function<void(int row)> putOnAir;
    };

    explicit MasterControlWindow(QWidget *parent = nullptr);
    ~MasterControlWindow() override;
    void setProviders(Providers providers) { m_providers = std::move(providers); }
    // Shown times; the machine's clock unless set.
    void setClock(std::shared_ptr<const StudioClock> clock);
    // Where a save that failed is told (the main window's status bar).
    void setStatusSink(std::function<void(const QString &)> sink) { m_status = std::move(sink); }

    void addLogEntry(const QString &what);
    // The scene now on Program, told at the take itself by the one place every
    // take passes through (keys, remote, scripts, the router); logged when it changed.
    void noteProgramScene(qint64 sceneId);
    void setScenes(const QList<SceneItem> &scenes);
    void refresh();
    void saveLog();
    // The log as CSV: UTF-8 with a byte-order mark, ";" columns, LF line ends.
    QByteArray logCsv() const;
    // Writes the log whole or not at all; false with the reason.
    bool writeLog(const QString &path, QString *why) const;

    QTableWidget *log() const { return m_log; }
    QList<QPushButton *> programButtons() const { return m_programButtons; }
    QList<QPushButton *> previewButtons() const { return m_previewButtons; }
    LedClock *clock(int index) const { return m_clocks[size_t(index)]; }
    QString nextEventText() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QDateTime now() const;

    Providers m_providers;
    std::array<LedClock *, 3> m_clocks{};
    QLabel *m_nextEvent = nullptr;
    QGridLayout *m_programGrid = nullptr;
    QGridLayout *m_previewGrid = nullptr;
    QButtonGroup *m_programGroup = nullptr;
    QButtonGroup *m_previewGroup = nullptr;
    QList<QPushButton *> m_programButtons;
    QList<QPushButton *> m_previewButtons;
    QList<SceneItem> m_scenes;
    QTableWidget *m_log = nullptr;
    qint64 m_lastProgram = -1;
    bool m_lastLive = false;
    bool m_lastRecording = false;
    bool m_started = false;
    std::shared_ptr<const StudioClock> m_clock;
    std::function<void(const QString &)> m_status;
};
