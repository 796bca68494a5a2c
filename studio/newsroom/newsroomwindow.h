#pragma once

#include "common/typingtable.h"
#include "studio/newsroom/mosserver.h"
#include "studio/newsroom/newsroom.h"

#include <QColor>
#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <functional>

class Prompter;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTimer;

// The newsroom window: shows, their stories and the story on air, over the
// one Newsroom model. It keeps no copy of the model and refills from it; it
// reaches the rest of the studio only through the callbacks its owner sets,
// each checked before use.
class NewsroomWindow : public QDialog
{
    Q_OBJECT
public:
    enum class Transport { Hold = 0, Go = 1, Stop = 2, GoOn = Go };
    enum Page {
        RundownPage,
        AssignmentsPage,
        HeadlinesPage,
        GraphicsPage,
        ArchivePage,
        StaffPage,
        EarlierPage,
        MosPage,
        PageCount
    };
    static constexpr int kRefreshMs = 120;
    static constexpr int kClockMs = 1000;
    static constexpr int kBreakingSlugLength = 60;
    // The story editor's tab of a story's live updates.
    static constexpr int kLiveUpdatesTab = 3;

    NewsroomWindow(Newsroom *newsroom, MosServer *mos, QObject *prompter, QWidget *parent = nullptr);
    ~NewsroomWindow() override;

    std::function<QStringList()> sceneNames;
    std::function<void(const News::Story &)> storyToAir;
    std::function<void(const QString &headline, bool strapOnAir, bool toTicker)> breakingNews;
    std::function<void(const QStringList &headlines)> strapHeadlines;
    std::function<void(const QString &text)> tickerText;
    std::function<void(const QStringList &files)> videosToPlayout;
    std::function<void(const QString &name, const QString &title)> nameTitle;
    std::function<QString()> journalistsAddress;
    std::function<void(Transport)> transport;
    // The names the studio's main window has used for them.
    std::function<void(const News::Story &)> &storyOnAir = storyToAir;
    std::function<void(const QStringList &)> &headlinesChosen = strapHeadlines;
    std::function<void(const QString &)> &tickerTextChosen = tickerText;
    std::function<void(const QStringList &)> &videosChosen = videosToPlayout;
    std::function<void(const QString &, const QString &)> &lowerThirdChosen = nameTitle;
    std::function<QString()> &pageAddress = journalistsAddress;

    Newsroom *newsroom() const { return m_newsroom; }
    MosServer *mosServer() const { return m_mos; }
    QObject *prompter() const;

    // Whole seconds as m:ss, or h:mm:ss from one hour on; negative with a minus.
    static QString formatDuration(int seconds);
    static QColor statusColor(const QString &status);

    void refreshAll();
    QString currentShowId() const;
    QString currentRundownId() const { return currentShowId(); }
    // The open show, or none.
    News::Rundown *openShow() const;
    QString openStoryId() const { return m_openStoryId; }
    void openStoryAt(int row);
    void selectStory(int row) { openStoryAt(row); }
    void showPage(int index);
    int currentPage() const;

    void takeStory(const QString &id);
    void takeNext(int step = 1);
    void takePrevious() { takeNext(-1); }
    void holdStory(bool held);
    void stopStory();
    void togglePrompter();
    void addBreakingStory(const QString &headline, const QString &words, bool strapOnAir, bool toTicker);

    void moveStory(int step);
    void duplicateStory();
    void deleteStory();
    void sendVideosToPlayout();
    void newStory();
    void floatStory();
    void archiveShow();
    void applyMosSettings();
    void refreshMosLink();

    void refreshAssignments();
    void refreshStaff();
    void addOrChangePerson();
    void removePerson();
    void openAssignment(int row);
    void refreshArchive();
    void fillArchive();
    News::Clip *selectedClip() const;
    void saveArchiveCell(int row, int column);
    void removeClip();
    void clipToPlayout();
    void clipIntoOpenStory();
    void showClipFile();
    void planShow(bool newShow);
    void refreshEarlierShows();
    void showEarlierShow(int row);
    void reopenEarlierShow();
    void copyStoryIntoOpenShow();
    void deleteEarlierShow();
    void refreshHeadlines();
    void refreshGraphics();
    QStringList chosenHeadlines();
    void deleteHeadlines();
    void addGraphic();
    News::Graphic *selectedGraphic() const;
    void deleteGraphic();
    void graphicIntoOpenStory();
    void graphicReadyNow();

    // The readouts' texts, left to right: start, length, estimate, over / under, story on air.
    QStringList readouts() const;
    QString readoutStyle(int index) const;
    QTableWidget *rundownTable() const { return m_table; }
    QTableWidget *headlineTable() const { return m_headlines; }
    QTableWidget *assignmentsTable() const { return m_assignments; }
    QTableWidget *staffTable() const { return m_staff; }
    QTableWidget *archiveTable() const { return m_archive; }
    QListWidget *earlierShowsList() const { return m_earlierList; }
    QTableWidget *earlierStoriesTable() const { return m_earlierStories; }
    QTableWidget *graphicsTable() const { return m_graphics; }
    // How many times each part was refilled, for the refresh cycle's callers.
    int rundownRefreshes() const { return m_rundownRefreshes; }
    int fullRefreshes() const { return m_fullRefreshes; }

signals:
    // A step through the show asked for by a key of the studio.
    void storyStepRequested(int step);

private:
    QWidget *buildRundownTab();
    QWidget *buildStoryEditor();
    QWidget *buildPrompterRow();
    QWidget *buildMosPage();
    QWidget *buildAssignmentsPage();
    QWidget *buildStaffPage();
    QWidget *buildArchivePage();
    QWidget *buildEarlierShowsPage();
    QWidget *buildHeadlinesPage();
    QWidget *buildGraphicsPage();
    QFrame *makeReadout(const QString &caption, const QString &color, QWidget *parent, QLabel **value);
    TypingTable *makeTable(const QStringList &headers);
    QPushButton *makeButton(const QString &text, const QString &tip = QString());
    void modelChanged();
    void refreshShows();
    void refreshRundown();
    void refreshReadouts();
    void loadStory();
    // A key greyed while `why` names what it lacks to act on, that reason its tip.
    void greyUntil(QPushButton *key, std::function<QString()> why);
    void greyKeys();
    QString noShowReason() const;
    QString noStoryReason() const;
    QString nextStoryReason() const;
    void saveStory();
    void approveStory();
    // The editor's people, planned time, video, graphics, versions and live updates.
    void buildStoryExtras(QTabWidget *tabs, QFormLayout *storyForm);
    void loadStoryExtras(const News::Story *story);
    void takeStoryExtras(News::Story *story) const;
    void fillStaffChooser(QComboBox *chooser, const QString &text);
    void chooseVideo();
    void applyGraphic(int index);
    void showVersion(int row);
    void addLiveUpdate();
    void chooseShow();
    void chooseRow();
    News::Story *openStory() const;
    void selfTouch();
    void syncPrompterControls();
    qint64 now() const;
    void showBreakingNews();

    // Owned elsewhere and not always gone after this window: the studio's
    // newsroom goes before the server whose stopping still reports here.
    QPointer<Newsroom> m_newsroom;
    QPointer<MosServer> m_mos;
    QObject *m_prompterObject = nullptr;
    Prompter *m_prompter = nullptr;
    QTabWidget *m_pages = nullptr;
    QTimer *m_refreshTimer = nullptr;
    QTimer *m_clockTimer = nullptr;
    bool m_filling = false;
    bool m_selfEdit = false;
    QString m_openStoryId;
    qint64 m_onAirSince = 0;
    qint64 m_pausedSince = 0;
    int m_rundownRefreshes = 0;
    int m_fullRefreshes = 0;

    QComboBox *m_shows = nullptr;
    QLabel *m_mosLabel = nullptr;
    QTableWidget *m_table = nullptr;
    QList<QLabel *> m_readouts;
    QPushButton *m_pause = nullptr;
    struct GreyedKey
    {
        QPushButton *key;
        QString tip; // its own tip, shown while it can act
        std::function<QString()> why;
    };
    QList<GreyedKey> m_greyedKeys;
    QPushButton *m_prompterButton = nullptr;
    QPushButton *m_run = nullptr;
    QComboBox *m_screens = nullptr;
    QSpinBox *m_speed = nullptr;
    QSpinBox *m_size = nullptr;
    QCheckBox *m_mirror = nullptr;
    QCheckBox *m_instructions = nullptr;
    QCheckBox *m_titlesFollow = nullptr;
    QCheckBox *m_sceneToPreview = nullptr;
    QWidget *m_editor = nullptr;
    QLineEdit *m_slug = nullptr;
    QPlainTextEdit *m_script = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QComboBox *m_assignmentFilter = nullptr;
    QTableWidget *m_assignments = nullptr;
    QTableWidget *m_staff = nullptr;
    QLineEdit *m_personName = nullptr;
    QComboBox *m_personRole = nullptr;
    QLineEdit *m_personPhone = nullptr;
    QLineEdit *m_personBureau = nullptr;
    QLineEdit *m_personNotes = nullptr;
    QLineEdit *m_me = nullptr;
    QSpinBox *m_wpm = nullptr;
    QLabel *m_staffInfo = nullptr;
    QLineEdit *m_archiveSearch = nullptr;
    TypingTable *m_archive = nullptr;
    QListWidget *m_earlierList = nullptr;
    QTableWidget *m_earlierStories = nullptr;
    QPlainTextEdit *m_earlierScript = nullptr;
    QLineEdit *m_headlineSearch = nullptr;
    QTableWidget *m_headlines = nullptr;
    QTableWidget *m_graphics = nullptr;
    QComboBox *m_graphicKind = nullptr;
    QLineEdit *m_graphicLine1 = nullptr;
    QLineEdit *m_graphicLine2 = nullptr;
    QCheckBox *m_mosOn = nullptr;
    QLineEdit *m_mosId = nullptr;
    QSpinBox *m_mosPort = nullptr;
    QLineEdit *m_mosSystems = nullptr;
    QLabel *m_mosState = nullptr;
    QTableWidget *m_mosLog = nullptr;
    QComboBox *m_kind = nullptr;
    QComboBox *m_status = nullptr;
    QComboBox *m_videoStatus = nullptr;
    QPushButton *m_approve = nullptr;
    QLabel *m_count = nullptr;
    QComboBox *m_reporter = nullptr;
    QComboBox *m_storyEditor = nullptr;
    QComboBox *m_videoEditor = nullptr;
    QSpinBox *m_planned = nullptr;
    QLineEdit *m_videoFile = nullptr;
    QLabel *m_videoLength = nullptr;
    QLineEdit *m_inCue = nullptr;
    QLineEdit *m_outCue = nullptr;
    QComboBox *m_graphicChooser = nullptr;
    QLineEdit *m_lowerName = nullptr;
    QLineEdit *m_lowerTitle = nullptr;
    QLineEdit *m_headline = nullptr;
    QComboBox *m_scene = nullptr;
    QListWidget *m_versions = nullptr;
    QPlainTextEdit *m_versionText = nullptr;
    QListWidget *m_updates = nullptr;
    QLineEdit *m_updateLine = nullptr;
    // The open story's word is outside the chooser's set: the chooser shows
    // its first item, which is not written back until the operator picks one.
    bool m_kindOutside = false;
    bool m_videoStatusOutside = false;
};
