#pragma once

#include <QWidget>

#include <array>
#include <functional>

class AudienceHub;
class DataHub;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

// A label for the window's explanations: wrapped, dimmed and selectable.
QLabel *makeHintLabel(const QString &text);

// Live data, comments, polls, QR codes and widgets. The window keeps no data
// of its own: every list and line is read again from the two hubs whenever
// they signal, and every button is a hub operation.
class AudienceWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kAnswers = 6;

    explicit AudienceWindow(DataHub *data, AudienceHub *audience, QWidget *parent = nullptr);

    // Set by the owner: puts a widget page (title, address) into the selected scene.
    std::function<void(const QString &title, const QString &address)> addToScene;

    void showTab(int index);

    // Comments and poll.
    void fillComments();
    void fillPoll();
    void fillStatus();

    // Live data.
    void fillSourceList();
    void loadSourceForm(int index);
    void saveSourceForm();
    void fillValues();
    // Greys the keys that have nothing to act on now: no comment chosen, nothing on air, no votes, no source.
    void greyKeys();
    void onDataChanged();
    void addSource();
    void removeSource();

private:
    QWidget *buildLiveDataTab();
    QWidget *buildCommentsTab();
    QWidget *buildPollTab();
    QWidget *buildWidgetsTab();
    void connectChats();
    void putCommentOnAir();
    void openPoll();
    void lookUpPlace();
    void copyField(int row);
    void addWidgetToScene(const QString &id, const QString &title);
    void copyWidgetAddress(const QString &id);
    void openWidgetsFolder();
    QString sourceRowText(int index) const;

    DataHub *m_dataHub = nullptr;
    AudienceHub *m_audienceHub = nullptr;
    QTabWidget *m_tabs = nullptr;
    bool m_loadingForm = false;

    // "Comments"
    QLineEdit *m_youTubeKey = nullptr;
    QLineEdit *m_youTubeVideo = nullptr;
    QLineEdit *m_twitchChannel = nullptr;
    QLabel *m_chatStatus = nullptr;
    QListWidget *m_commentList = nullptr;
    QCheckBox *m_pageBox = nullptr;
    QCheckBox *m_pageCommentsBox = nullptr;
    QLabel *m_pageAddress = nullptr;

    // "Poll"
    QLineEdit *m_question = nullptr;
    std::array<QLineEdit *, kAnswers> m_answers{};
    std::array<QProgressBar *, kAnswers> m_bars{};
    QLabel *m_pollResult = nullptr;
    QPushButton *m_pollAir = nullptr;

    // "Live data"
    QListWidget *m_sourceList = nullptr;
    QLineEdit *m_name = nullptr;
    QComboBox *m_kind = nullptr;
    QLabel *m_addressLabel = nullptr;
    QLineEdit *m_address = nullptr;
    QSpinBox *m_refresh = nullptr;
    QPlainTextEdit *m_mapping = nullptr;
    QLabel *m_help = nullptr;
    QLabel *m_placeLabel = nullptr;
    QWidget *m_placeRow = nullptr;
    QLineEdit *m_city = nullptr;
    QDoubleSpinBox *m_lat = nullptr;
    QDoubleSpinBox *m_lon = nullptr;
    QCheckBox *m_on = nullptr;
    QCheckBox *m_ticker = nullptr;
    QLabel *m_sourceStatus = nullptr;
    QTableWidget *m_values = nullptr;
};
