#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <functional>

class Database;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

// One item the ISO recording can record: "program", "input:<capture id>",
// "scene:<id>" or "sound", with its label and group (0 the air, 1 clean
// inputs, 2 scenes, 3 sound).
struct IsoChoice
{
    QString key;
    QString label;
    int group = 0;
};

// The ISO recording's window: the items ticked, the folder, the running
// timecode and the free disk space. It keeps the choice in the settings and
// hands the start and stop to the functions the main window sets.
class IsoWindow : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kTickMs = 40;

    explicit IsoWindow(Database *database, QWidget *parent = nullptr);

    std::function<QString()> defaultFolder;
    std::function<bool(const QStringList &items, const QString &folder, QString *why)> startIso;
    std::function<void()> stopIso;
    // Asks before a stop; without it a message box asks.
    std::function<bool(const QString &question)> confirmStop;

    void setChoices(const QList<IsoChoice> &choices);
    void setRecording(const QString &startTimecode, int fps, int fileCount, qint64 startDelayMs);
    // saved: every file plays; else the message says what was not kept, in red.
    void setStopped(const QString &folder, const QString &message, bool saved = true);
    QStringList chosen() const;
    QString folder() const;
    bool isRecording() const { return m_recording; }
    // The record key pressed: a start, or a stop after the question.
    void pressRecord();
    // One step of the running clock.
    void tick();
    // The free disk space line for a number of free bytes.
    static QString freeSpaceText(qint64 bytes);
    // The running time "hh:mm:ss" of a number of milliseconds.
    static QString runningText(qint64 ms);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void onItemChanged(QTreeWidgetItem *item);
    void storeChoice();
    void chooseFolder();

    Database *m_database = nullptr;
    bool m_recording = false;
    bool m_updating = false;
    qint64 m_startFrame = 0;
    int m_fps = 30;
    qint64 m_startDelayMs = 0;
    QElapsedTimer m_elapsed;
    QTimer *m_tick = nullptr;
    QString m_lastFolder;
    QLabel *m_timecode = nullptr;
    QLabel *m_state = nullptr;
    QLabel *m_free = nullptr;
    QPushButton *m_record = nullptr;
    QLineEdit *m_folder = nullptr;
    QPushButton *m_choose = nullptr;
    QLabel *m_message = nullptr;
    QPushButton *m_open = nullptr;
    QTreeWidget *m_list = nullptr;
};
