#pragma once

#include "studio/model/scene.h"

#include <QColor>
#include <QDialog>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class SubtitlesPanel;

// Name titles, the news strap, on-air subtitles and a QR code over Program in
// every scene. Each graphic is one overlay source the window keeps up to date;
// titleChanged() tells the main window to redraw and store the document.
class TitlesWindow : public QDialog
{
    Q_OBJECT
public:
    struct Person
    {
        QString name;
        QString title;
        QString tag;
    };

    static constexpr qint64 kTitleSourceId = -3;
    static constexpr qint64 kStrapSourceId = -4;
    static constexpr qint64 kQrSourceId = -6;
    static constexpr int kSwitchMs = 730;
    static constexpr int kMaxText = 500;
    static constexpr int kMaxRunningText = 4000;

    explicit TitlesWindow(QWidget *parent = nullptr);
    ~TitlesWindow() override;

    // The titles document ("titles/main"); an empty object changes nothing.
    void load(const QJsonObject &titles);
    QJsonObject toJson() const;
    QJsonObject titles() const { return toJson(); }

    void showStrapPage();
    void showQrPage();
    void showSubtitlesPage();
    const Source &titleSource() const { return m_titleSource; }
    const Source &strapSource() const { return m_strapSource; }
    const Source &qrSource() const { return m_qrSource; }
    SubtitlesPanel *subtitlesPanel() const { return m_subtitles; }

    // People of the name titles.
    void setPerson(const QString &name, const QString &title);
    void addPerson(const QString &name, const QString &title, const QString &tag);
    int indexOfPerson(const QString &name) const;
    QStringList names() const;
    QList<Person> people() const { return m_people; }
    int current() const { return m_current; }
    void takePerson(int index);
    void setTitleOnAir(bool on);
    // Puts the chosen title on air, or takes it off when it is on air.
    void toggleChosen();
    void setStyle(int n);
    int style() const;

    // The news strap.
    void setStrapOnAir(bool on);
    void setStrapDesign(int n);
    // The label (kept when empty) and the headlines.
    void setStrapText(const QString &label, const QStringList &lines);
    void setStrap(const QString &label, const QStringList &lines, const QString &runningLine);
    QStringList headlines() const;
    bool strapClock() const;
    bool strapDate() const;
    void setStrapClock(bool on);
    void setStrapDate(bool on);

    // The QR code title.
    void setQrOnAir(bool on);

    // Seconds left until the title leaves by itself; -1 when it does not.
    int leavesInSeconds() const;

signals:
    void titleChanged();

private:
    QWidget *buildNamesPage();
    QWidget *buildStrapPage();
    QWidget *buildQrPage();
    void rebuildTitleSource();
    void rebuildStrapSource();
    void rebuildQrSource();
    void refreshPeople();
    void storeEdits();
    void selectPerson(int row);
    void addDefaultPerson();
    void removePerson();
    void takeOff();
    void putOn();
    void takeNow(int index);
    void doubleClickTake();
    void delayedTake(int index);
    void leave();
    void countdown();
    void showTitleState();
    void showStrapState();
    void showQrState();
    void paintColorButtons();
    void chooseColor(QColor *color);
    void makeStylePreviews();
    void makeDesignPreviews();
    void chooseLogo();
    void chooseStrapAccent();
    QString personRow(const Person &p) const;
    int strapDesign() const;

    QTabWidget *m_tabs = nullptr;
    SubtitlesPanel *m_subtitles = nullptr;

    QList<Person> m_people;
    int m_current = -1;
    bool m_loading = false;
    // Every take and take-off counts; a delayed take whose count has passed does nothing.
    quint64 m_takeCount = 0;
    QColor m_accent{214, 31, 44};
    QColor m_panel{14, 20, 33};
    QColor m_ink{Qt::white};
    Source m_titleSource;
    QTimer m_leaveTimer;
    QTimer m_countdownTimer;

    QButtonGroup *m_styleGroup = nullptr;
    std::array<QToolButton *, 20> m_styleButtons{};
    QPushButton *m_titleOnAir = nullptr;
    QLabel *m_countdown = nullptr;
    QListWidget *m_peopleList = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QLineEdit *m_titleEdit = nullptr;
    QLineEdit *m_tagEdit = nullptr;
    QPushButton *m_accentButton = nullptr;
    QPushButton *m_panelButton = nullptr;
    QPushButton *m_inkButton = nullptr;
    QComboBox *m_position = nullptr;
    QDoubleSpinBox *m_height = nullptr;
    QSpinBox *m_hideAfter = nullptr;

    Source m_strapSource;
    QColor m_strapAccent{214, 31, 44};
    QButtonGroup *m_strapGroup = nullptr;
    std::array<QToolButton *, 8> m_strapButtons{};
    QPushButton *m_strapOnAir = nullptr;
    QLineEdit *m_label = nullptr;
    QPlainTextEdit *m_headlines = nullptr;
    QPlainTextEdit *m_running = nullptr;
    QLineEdit *m_channel = nullptr;
    QLineEdit *m_logo = nullptr;
    QLineEdit *m_live = nullptr;
    QCheckBox *m_clock = nullptr;
    QCheckBox *m_date = nullptr;
    QSpinBox *m_cycle = nullptr;
    QSpinBox *m_speed = nullptr;
    QPushButton *m_strapAccentButton = nullptr;

    Source m_qrSource;
    QLineEdit *m_qrLink = nullptr;
    QLineEdit *m_qrCaption = nullptr;
    QComboBox *m_qrCorner = nullptr;
    QSpinBox *m_qrSize = nullptr;
    QPushButton *m_qrOnAir = nullptr;
};
