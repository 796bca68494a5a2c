#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class AudienceHub;
class DonationHub;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QTimer;
class SettingsStore;
class StudioClock;

enum class DonationState : int { Waiting, OnAir, Shown, Skipped };

// One queued donation.
struct DonationRecord
{
    QDateTime time;
    QString source;
    QString name;
    QString amount;
    QString message;
    double value = 0;
    DonationState state = DonationState::Waiting;
};

// The fundraising goal the compositor's donation layers draw.
struct DonationGoal
{
    QString title;
    QString currency;
    double raised = 0;
    double target = 0;
    QList<QPair<QString, QString>> recent; // (name, amount), newest first
};

// Donation alerts and goals: gathers the donations of the donation services
// and of the chats into one queue, puts them on air one at a time through
// the GFX donation designs and keeps the goal and the five latest.
class DonationsWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr qint64 kDuplicateSeconds = 15;
    static constexpr int kAfterStayMs = 1100;
    static constexpr int kRecent = 5;
    static constexpr int kDonationsSection = 10;
    static constexpr int kEffectsSection = 0;
    static constexpr int kConfettiType = 2;

    // What the window uses of the GFX window; unset members do nothing.
    struct GfxDesk
    {
        std::function<void(int type, const QString &, const QString &, const QString &)> takeItemWithTexts;
        std::function<void(int type)> takeItem;
        std::function<void(int section)> takeOff;
        std::function<void(int type)> openType; // selects the type and shows the GFX window
        std::function<bool(int section)> isOnAir;
        std::function<int(int section)> onAirType;
        std::function<int(int type)> stayMs; // the edited item's duration, else the defaults'
    };

    explicit DonationsWindow(SettingsStore *database, AudienceHub *audience, QWidget *gfx, QWidget *parent = nullptr);
    ~DonationsWindow() override;

    void setGfxDesk(GfxDesk desk) { m_desk = std::move(desk); }
    // Receives the goal at every change (the compositor's donation layers).
    void setGoalPublisher(std::function<void(const DonationGoal &)> publish);
    // Test seam: the clock of arrivals and stays.
    void setClock(std::shared_ptr<const StudioClock> clock);

    // A donation from any source: its giver, the amount as shown, the message and the amount's value.
    void addDonation(const QString &source, const QString &name, const QString &amount, const QString &message,
                     double value);
    // A channel address or service token to follow for donations.
    void addLink(const QString &text, bool save = true);
    // The made-up donation of the "Test donation" button.
    void addTestDonation();
    void removeSelectedLink();
    void putOnAir(int position);
    // Ends the donation on air when its stay is over by the clock; the stay timer calls it.
    void finishDue();

    const QList<DonationRecord> &queue() const { return m_queue; }
    QStringList links() const { return m_links; }
    DonationGoal goal() const;
    DonationHub *donationHub() const { return m_hub; }
    bool isShowing() const { return m_onAir; }

signals:
    void donationAdded(const QString &source, const QString &name, const QString &amount, const QString &message,
                       double value);
    void linkAdded(const QString &text);

private:
    void buildLayout();
    // Greys the keys with nothing to act on: no entry recognised, nothing chosen, nothing raised.
    void greyKeys();
    void loadSettings();
    void connectLink(const QString &entry);
    void refreshLinks();
    void refreshTable();
    void showNext();
    void finishOnAir(int position, int generation);
    void saveGoal();
    void saveSettings();
    void entryEdited(const QString &text);
    void addEntered();
    void pauseToggled(bool paused);
    QString linkStatus(int kind) const;
    qint64 steadyNow() const;

    SettingsStore *m_database = nullptr;
    AudienceHub *m_audience = nullptr;
    QWidget *m_gfx = nullptr;
    DonationHub *m_hub = nullptr;
    QStringList m_links;
    QList<DonationRecord> m_queue;
    bool m_onAir = false;
    bool m_confetti = false;
    int m_generation = 0;
    int m_finishPosition = -1;
    qint64 m_finishAt = -1;
    bool m_loading = true;
    GfxDesk m_desk;
    std::function<void(const DonationGoal &)> m_publish;
    std::shared_ptr<const StudioClock> m_clock;
    QTimer *m_stayTimer = nullptr;

    QLineEdit *m_entryEdit = nullptr;
    QLabel *m_recognised = nullptr;
    QListWidget *m_linkList = nullptr;
    QComboBox *m_design = nullptr;
    QCheckBox *m_auto = nullptr;
    QPushButton *m_pause = nullptr;
    QCheckBox *m_confettiBox = nullptr;
    QDoubleSpinBox *m_threshold = nullptr;
    QLineEdit *m_goalTitle = nullptr;
    QDoubleSpinBox *m_raised = nullptr;
    QDoubleSpinBox *m_target = nullptr;
    QLineEdit *m_currency = nullptr;
    QTableWidget *m_table = nullptr;
    QLabel *m_count = nullptr;

    QList<QPair<QString, QString>> m_recent;
};
