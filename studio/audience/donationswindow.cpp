#include "studio/audience/donationswindow.h"

#include "common/headertitles.h"
#include "common/logevent.h"
#include "platform/secretstore.h"
#include "studio/audience/audiencehub.h"
#include "studio/audience/donationhub.h"
#include "studio/engine/gfx/gfxcatalogue.h"
#include "studio/engine/gfx/gfxsections.h"
#include "studio/model/settingsstore.h"
#include "studio/model/studioclock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kMaxName = 60;
constexpr int kMaxAmount = 40;
constexpr int kMaxMessage = 200;
constexpr double kMaxRaised = 100000000;
constexpr double kMaxThreshold = 1000000;
constexpr int kListHeight = 120;
const QString kArea = QStringLiteral("Donations");
const QColor kOnAirColor(239, 83, 80);

QString stateName(DonationState state)
{
    switch (state) {
    case DonationState::Waiting:
        return DonationsWindow::tr("Waiting");
    case DonationState::OnAir:
        return DonationsWindow::tr("On air");
    case DonationState::Shown:
        return DonationsWindow::tr("Shown");
    case DonationState::Skipped:
        return DonationsWindow::tr("Skipped");
    }
    return {};
}

QPushButton *button(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    return b;
}

} // namespace

DonationsWindow::DonationsWindow(SettingsStore *database, AudienceHub *audience, QWidget *gfx, QWidget *parent)
    : QWidget(parent, Qt::Window),
      m_database(database),
      m_audience(audience),
      m_gfx(gfx),
      m_clock(StudioClock::system())
{
    setObjectName(QStringLiteral("donationswindow"));
    setWindowTitle(tr("Donations"));
    resize(980, 680);
    m_hub = new DonationHub(database, this);
    m_stayTimer = new QTimer(this);
    m_stayTimer->setSingleShot(true);
    connect(m_stayTimer, &QTimer::timeout, this, &DonationsWindow::finishDue);
    buildLayout();
    loadSettings();
    connect(m_hub, &DonationHub::donationReceived, this, &DonationsWindow::addDonation);
    connect(m_hub, &DonationHub::statusChanged, this, &DonationsWindow::refreshLinks);
    if (m_audience) {
        connect(m_audience, &AudienceHub::donationReceived, this,
                [this](int platform, const QString &name, const QString &amount, const QString &message, double value) {
                    addDonation(AudienceHub::platformName(platform), name, amount, message, value);
                });
        connect(m_audience, &AudienceHub::statusChanged, this, &DonationsWindow::refreshLinks);
    }
    QStringList saved;
    if (m_database) {
        const QString stored =
            platform::SecretStore::unprotectText(m_database->setting(QStringLiteral("donations/links")).toString());
        for (const QJsonValue &v : QJsonDocument::fromJson(stored.toUtf8()).array())
            saved.append(v.toString());
    }
    for (const QString &entry : std::as_const(saved))
        addLink(entry, false);
    m_loading = false;
    refreshTable();
    saveGoal();
}

DonationsWindow::~DonationsWindow() = default;

void DonationsWindow::setGoalPublisher(std::function<void(const DonationGoal &)> publish)
{
    m_publish = std::move(publish);
    if (m_publish)
        m_publish(goal());
}

void DonationsWindow::setClock(std::shared_ptr<const StudioClock> clock)
{
    m_clock = clock ? std::move(clock) : StudioClock::system();
}

qint64 DonationsWindow::steadyNow() const
{
    return m_clock->steadyMillis();
}

void DonationsWindow::buildLayout()
{
    auto *v = new QVBoxLayout(this);
    v->addWidget(new QLabel(tr("<b>Where donations come from</b>"), this));
    auto *entryRow = new QHBoxLayout;
    m_entryEdit = new QLineEdit(this);
    m_entryEdit->setPlaceholderText(
        tr("Paste a link or a token: a YouTube, Twitch, Kick or Rumble channel, a Streamlabs or StreamElements token"));
    QPushButton *add = button(tr("Add"), this);
    add->setObjectName(QStringLiteral("donationAdd"));
    entryRow->addWidget(m_entryEdit, 1);
    entryRow->addWidget(add);
    v->addLayout(entryRow);
    m_recognised = new QLabel(this);
    m_recognised->setWordWrap(true);
    QPalette muted = m_recognised->palette();
    muted.setColor(QPalette::WindowText, palette().color(QPalette::PlaceholderText));
    m_recognised->setPalette(muted);
    v->addWidget(m_recognised);
    auto *listRow = new QHBoxLayout;
    m_linkList = new QListWidget(this);
    m_linkList->setMaximumHeight(kListHeight);
    m_linkList->setWordWrap(true);
    m_linkList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPushButton *remove = button(tr("Remove"), this);
    listRow->addWidget(m_linkList, 1);
    listRow->addWidget(remove, 0, Qt::AlignTop);
    v->addLayout(listRow);

    v->addWidget(new QLabel(tr("<b>On air</b>"), this));
    auto *grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    m_design = new QComboBox(this);
    for (int type : gfxTypesOfSection(kDonationsSection))
        m_design->addItem(gfxTemplateName(type), type);
    QPushButton *edit = button(tr("Words, colours, time and animation..."), this);
    edit->setToolTip(
        tr("Opens this design in the GFX window: its colours, how long it stays and how it comes in and goes out"));
    grid->addWidget(new QLabel(tr("Design"), this), 0, 0);
    grid->addWidget(m_design, 0, 1);
    grid->addWidget(edit, 0, 2);
    m_auto = new QCheckBox(tr("Put each donation on air by itself, one after another"), this);
    m_pause = button(tr("Pause"), this);
    m_pause->setCheckable(true);
    m_pause->setToolTip(tr("Donations keep coming to the list but nothing goes on air until you press it again"));
    grid->addWidget(m_auto, 1, 0, 1, 2);
    grid->addWidget(m_pause, 1, 2);
    auto *confettiRow = new QHBoxLayout;
    m_confettiBox = new QCheckBox(tr("Confetti over the picture for donations from"), this);
    m_threshold = new QDoubleSpinBox(this);
    m_threshold->setRange(0, kMaxThreshold);
    m_threshold->setDecimals(0);
    m_threshold->setToolTip(tr("The amount in the donation's own money; 100 Bits count as 1"));
    confettiRow->addWidget(m_confettiBox);
    confettiRow->addWidget(m_threshold);
    confettiRow->addStretch(1);
    grid->addLayout(confettiRow, 2, 0, 1, 3);
    v->addLayout(grid);

    v->addWidget(new QLabel(tr("<b>Goal</b> (Add source > Donation goal, Last donations)"), this));
    auto *goalRow = new QHBoxLayout;
    m_goalTitle = new QLineEdit(this);
    m_raised = new QDoubleSpinBox(this);
    m_raised->setRange(0, kMaxRaised);
    m_raised->setDecimals(2);
    m_raised->setToolTip(tr("Grows by itself with each donation (its number, in its own money; 100 Bits count as 1). "
                            "Correct it by hand at any time; test donations do not count."));
    m_target = new QDoubleSpinBox(this);
    m_target->setRange(0, kMaxRaised);
    m_target->setDecimals(0);
    m_currency = new QLineEdit(this);
    m_currency->setMaximumWidth(70);
    m_currency->setToolTip(tr("Shown with the amounts of the goal: $, €, ֏, ₽, USD..."));
    QPushButton *zero = button(tr("Start from zero"), this);
    zero->setObjectName(QStringLiteral("donationZero"));
    goalRow->addWidget(m_goalTitle, 2);
    goalRow->addWidget(new QLabel(tr("Raised"), this));
    goalRow->addWidget(m_raised);
    goalRow->addWidget(new QLabel(tr("of"), this));
    goalRow->addWidget(m_target);
    goalRow->addWidget(m_currency);
    goalRow->addWidget(zero);
    v->addLayout(goalRow);

    m_table = new QTableWidget(0, 6, this);
    m_table->setHorizontalHeaderLabels({tr("Time"), tr("From"), tr("Where"), tr("Amount"), tr("Message"), tr("State")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->setVisible(false);
    m_table->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    keepHeaderTitlesWhole(m_table->horizontalHeader());
    v->addWidget(m_table, 1);
    auto *bottom = new QHBoxLayout;
    QPushButton *put = button(tr("Put on air"), this);
    put->setToolTip(tr("Puts the chosen donation on air, again if it was shown already"));
    QPushButton *skip = button(tr("Skip"), this);
    QPushButton *test = button(tr("Test donation"), this);
    test->setToolTip(tr("A made-up donation, to see the design. It goes on air like a real one."));
    QPushButton *clear = button(tr("Clear the list"), this);
    m_count = new QLabel(this);
    for (QWidget *w : {static_cast<QWidget *>(put), static_cast<QWidget *>(skip), static_cast<QWidget *>(test),
                       static_cast<QWidget *>(clear)})
        bottom->addWidget(w);
    bottom->addStretch(1);
    bottom->addWidget(m_count);
    QPushButton *closeKey = button(tr("Close"), this);
    closeKey->setObjectName(QStringLiteral("donationClose"));
    connect(closeKey, &QPushButton::clicked, this, &QWidget::close);
    bottom->addWidget(closeKey);
    v->addLayout(bottom);
    // A window of its own with no dialog behind it: Escape closes it as it would a dialog.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    put->setObjectName(QStringLiteral("donationPutOnAir"));
    skip->setObjectName(QStringLiteral("donationSkip"));
    clear->setObjectName(QStringLiteral("donationClear"));
    remove->setObjectName(QStringLiteral("donationRemove"));
    m_pause->setObjectName(QStringLiteral("donationPause"));
    m_auto->setObjectName(QStringLiteral("donationAuto"));
    m_confettiBox->setObjectName(QStringLiteral("donationConfetti"));
    m_threshold->setObjectName(QStringLiteral("donationBigFrom"));
    m_raised->setObjectName(QStringLiteral("donationRaised"));
    m_target->setObjectName(QStringLiteral("donationTarget"));
    m_table->setObjectName(QStringLiteral("donationQueue"));
    m_linkList->setObjectName(QStringLiteral("donationLinks"));
    m_entryEdit->setObjectName(QStringLiteral("donationEntry"));

    connect(m_entryEdit, &QLineEdit::textChanged, this, &DonationsWindow::entryEdited);
    connect(m_entryEdit, &QLineEdit::returnPressed, this, &DonationsWindow::addEntered);
    connect(add, &QPushButton::clicked, this, &DonationsWindow::addEntered);
    connect(remove, &QPushButton::clicked, this, &DonationsWindow::removeSelectedLink);
    connect(m_design, &QComboBox::currentIndexChanged, this, &DonationsWindow::saveSettings);
    connect(edit, &QPushButton::clicked, this, [this] {
        if (m_desk.openType && m_design->currentIndex() >= 0)
            m_desk.openType(m_design->currentData().toInt());
    });
    connect(m_auto, &QCheckBox::toggled, this, [this] {
        saveSettings();
        showNext();
    });
    connect(m_pause, &QPushButton::toggled, this, &DonationsWindow::pauseToggled);
    connect(m_confettiBox, &QCheckBox::toggled, this, &DonationsWindow::saveSettings);
    connect(m_threshold, &QDoubleSpinBox::valueChanged, this, &DonationsWindow::saveSettings);
    connect(m_goalTitle, &QLineEdit::textChanged, this, &DonationsWindow::saveGoal);
    connect(m_currency, &QLineEdit::textChanged, this, &DonationsWindow::saveGoal);
    connect(m_target, &QDoubleSpinBox::valueChanged, this, &DonationsWindow::saveGoal);
    connect(m_raised, &QDoubleSpinBox::valueChanged, this, &DonationsWindow::saveGoal);
    connect(zero, &QPushButton::clicked, this, [this] { m_raised->setValue(0); });
    connect(m_raised, &QDoubleSpinBox::valueChanged, this, &DonationsWindow::greyKeys);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &DonationsWindow::greyKeys);
    connect(m_linkList, &QListWidget::currentRowChanged, this, &DonationsWindow::greyKeys);
    connect(put, &QPushButton::clicked, this, [this] {
        const int row = m_table->currentRow();
        if (row >= 0 && row < m_queue.size() && !m_onAir)
            putOnAir(int(m_queue.size()) - 1 - row);
    });
    connect(skip, &QPushButton::clicked, this, [this] {
        const int row = m_table->currentRow();
        if (row < 0 || row >= m_queue.size())
            return;
        DonationRecord &r = m_queue[m_queue.size() - 1 - row];
        if (r.state == DonationState::Waiting)
            r.state = DonationState::Skipped;
        refreshTable();
    });
    connect(test, &QPushButton::clicked, this, &DonationsWindow::addTestDonation);
    connect(clear, &QPushButton::clicked, this, [this] {
        if (m_onAir)
            return;
        m_queue.clear();
        refreshTable();
    });
}

void DonationsWindow::loadSettings()
{
    const auto get = [this](const char *key, const QVariant &fallback) {
        return m_database ? m_database->setting(QLatin1String(key), fallback) : fallback;
    };
    const int style = get("donations/style", QVariant()).toInt();
    const int index = m_design->findData(style);
    m_design->setCurrentIndex(index >= 0 ? index : 0);
    m_auto->setChecked(get("donations/auto", true).toBool());
    m_confettiBox->setChecked(get("donations/confetti", true).toBool());
    m_threshold->setValue(get("donations/bigFrom", 20.0).toDouble());
    m_goalTitle->setText(get("donations/goalTitle", tr("Our goal")).toString());
    m_currency->setText(get("donations/currency", QStringLiteral("$")).toString());
    m_target->setValue(get("donations/goalTarget", 500.0).toDouble());
    m_raised->setValue(get("donations/raised", 0.0).toDouble());
    m_recent.clear();
    for (const QJsonValue &pair :
         QJsonDocument::fromJson(get("donations/recent", QString()).toString().toUtf8()).array()) {
        const QJsonArray a = pair.toArray();
        if (m_recent.size() < kRecent)
            m_recent.append({a.at(0).toString(), a.at(1).toString()});
    }
}

void DonationsWindow::greyKeys()
{
    if (!m_entryEdit || !m_linkList || !m_raised || !m_table)
        return;
    const auto grey = [this](const char *name, bool can) {
        if (auto *key = findChild<QPushButton *>(QLatin1String(name)))
            key->setEnabled(can);
    };
    const QString entry = m_entryEdit->text().trimmed();
    grey("donationAdd", !entry.isEmpty() && DonationHub::recognise(entry) != NotRecognised);
    grey("donationRemove", m_linkList->currentRow() >= 0 && m_linkList->currentRow() < m_links.size());
    grey("donationZero", m_raised->value() > 0);
    const int row = m_table->currentRow();
    const bool chosen = row >= 0 && row < m_queue.size();
    grey("donationPutOnAir", chosen && !m_onAir);
    grey("donationSkip", chosen && m_queue.at(m_queue.size() - 1 - row).state == DonationState::Waiting);
}

void DonationsWindow::entryEdited(const QString &text)
{
    greyKeys();
    if (text.trimmed().isEmpty()) {
        m_recognised->clear();
        return;
    }
    const int kind = DonationHub::recognise(text);
    m_recognised->setText(kind != NotRecognised
                              ? tr("Recognised: %1").arg(DonationHub::kindName(kind))
                              : tr("Not recognised. Paste the address of the channel, or the token of Streamlabs or "
                                   "StreamElements."));
}

void DonationsWindow::addEntered()
{
    const QString text = m_entryEdit->text().trimmed();
    if (text.isEmpty() || DonationHub::recognise(text) == NotRecognised)
        return;
    addLink(text, true);
    m_entryEdit->clear();
}

void DonationsWindow::addLink(const QString &text, bool save)
{
    emit linkAdded(text);
    const QString entry = text.trimmed();
    if (entry.isEmpty() || DonationHub::recognise(entry) == NotRecognised)
        return;
    if (!m_links.contains(entry)) {
        m_links.append(entry);
        if (save)
            saveSettings();
    }
    connectLink(entry);
    refreshLinks();
}

void DonationsWindow::connectLink(const QString &entry)
{
    QString value;
    switch (DonationHub::recognise(entry, &value)) {
    case YouTube: {
        const QString key = m_database ? platform::SecretStore::unprotectText(
                                m_database->setting(QStringLiteral("social/youtubeSecret")).toString())
                                       : QString();
        if (m_audience && !key.isEmpty() && !m_audience->isConnected(1))
            m_audience->connectYouTube(key, value);
        break;
    }
    case Twitch:
        if (m_audience && !m_audience->isConnected(2))
            m_audience->connectTwitch(value);
        break;
    case Kick:
        if (m_audience && !m_audience->isKickOpen())
            m_audience->connectKick(value);
        break;
    case Rumble:
        if (m_audience)
            m_audience->connectRumble(value);
        break;
    case StreamlabsToken:
        m_hub->setStreamlabsToken(value);
        break;
    case StreamElementsToken:
        m_hub->setStreamElementsToken(value);
        break;
    default:
        break; // links that cannot be connected: their lines say why
    }
}

QString DonationsWindow::linkStatus(int kind) const
{
    switch (kind) {
    case YouTube: {
        const bool noKey =
            !m_database || m_database->setting(QStringLiteral("social/youtubeSecret")).toString().isEmpty();
        if (noKey)
            return tr("Needs the YouTube Data API key: add it in Social Chat, then add this link again");
        return m_audience ? m_audience->statusText(1) : QString();
    }
    case Twitch:
        return m_audience ? m_audience->statusText(2) : QString();
    case Kick:
        return m_audience ? m_audience->statusText(3) : QString();
    case Rumble:
        return m_audience ? m_audience->statusText(6) : QString();
    case StreamlabsToken:
        return m_hub->streamlabsStatus();
    case StreamElementsToken:
        return m_hub->streamElementsStatus();
    case StreamlabsWidget:
        return tr("This is a widget link. Paste the Socket API token instead (Streamlabs > Settings > API Tokens).");
    case StreamElementsOverlay:
        return tr("This is an overlay link. Paste the JWT token instead (StreamElements > Account > Channels).");
    case DonationAlerts:
        return tr("DonationAlerts gives its donations only to programs it has approved. Show its own alert with this "
                  "link as a Browser source in a scene.");
    default:
        return tr("Not recognised");
    }
}

void DonationsWindow::refreshLinks()
{
    const int row = m_linkList->currentRow();
    m_linkList->clear();
    for (const QString &entry : std::as_const(m_links)) {
        const int kind = DonationHub::recognise(entry);
        m_linkList->addItem(QStringLiteral("%1   %2   —   %3")
                                .arg(DonationHub::kindName(kind), DonationHub::maskedText(entry), linkStatus(kind)));
    }
    if (row >= 0)
        m_linkList->setCurrentRow(std::min(row, m_linkList->count() - 1));
    greyKeys();
}

void DonationsWindow::removeSelectedLink()
{
    const int row = m_linkList->currentRow();
    if (row < 0 || row >= m_links.size())
        return;
    const int kind = DonationHub::recognise(m_links.at(row));
    if (kind == StreamlabsToken)
        m_hub->disconnectStreamlabs();
    else if (kind == StreamElementsToken)
        m_hub->disconnectStreamElements();
    m_links.removeAt(row);
    saveSettings();
    refreshLinks();
}

void DonationsWindow::addDonation(const QString &source, const QString &name, const QString &amount,
                                  const QString &message, double value)
{
    emit donationAdded(source, name, amount, message, value);
    const QDateTime now = m_clock->localNow();
    for (const DonationRecord &r : std::as_const(m_queue))
        if (r.name == name && r.amount == amount && r.time.secsTo(now) < kDuplicateSeconds)
            return;
    DonationRecord record;
    record.time = now;
    record.source = source;
    record.name = name.left(kMaxName);
    record.amount = amount.left(kMaxAmount);
    record.message = message.simplified().left(kMaxMessage);
    record.value = value;
    if (m_audience)
        for (const QString &word : m_audience->blockedWords())
            if (!word.isEmpty()
                && (record.message.contains(word, Qt::CaseInsensitive)
                    || record.name.contains(word, Qt::CaseInsensitive)))
                record.message.clear();
    m_queue.append(record);
    m_recent.prepend({record.name, record.amount});
    while (m_recent.size() > kRecent)
        m_recent.removeLast();
    const bool test = source == tr("Test") || source == QLatin1String("Test");
    const double raised = std::min(kMaxRaised, m_raised->value() + value);
    if (!test && value > 0 && m_raised->value() != raised)
        m_raised->setValue(raised); // saves the goal
    else
        saveGoal();
    logEvent(LogLevel::Info, kArea, QStringLiteral("Donation: %1, %2 (%3)").arg(record.name, record.amount, source));
    refreshTable();
    showNext();
}

void DonationsWindow::addTestDonation()
{
    addDonation(tr("Test"), tr("Test viewer"), QStringLiteral("$5"), tr("This is a test donation"), 5);
}

void DonationsWindow::refreshTable()
{
    m_table->setRowCount(int(m_queue.size()));
    int shown = 0;
    for (int row = 0; row < m_queue.size(); ++row) {
        const DonationRecord &r = m_queue.at(m_queue.size() - 1 - row);
        const QStringList cells{r.time.toString(QStringLiteral("HH:mm:ss")),
                                r.name,
                                r.source,
                                r.amount,
                                r.message,
                                stateName(r.state)};
        for (int column = 0; column < cells.size(); ++column) {
            auto *item = new QTableWidgetItem(cells.at(column));
            if (r.state == DonationState::OnAir)
                item->setForeground(kOnAirColor);
            m_table->setItem(row, column, item);
        }
    }
    for (const DonationRecord &r : std::as_const(m_queue))
        if (r.state == DonationState::OnAir || r.state == DonationState::Shown)
            ++shown;
    m_table->resizeColumnToContents(0);
    m_count->setText(tr("%n donation(s), %1 shown", nullptr, int(m_queue.size())).arg(shown));
    greyKeys();
}

void DonationsWindow::showNext()
{
    if (m_onAir || m_pause->isChecked() || !m_auto->isChecked())
        return;
    for (int i = 0; i < m_queue.size(); ++i)
        if (m_queue.at(i).state == DonationState::Waiting) {
            putOnAir(i);
            return;
        }
}

void DonationsWindow::putOnAir(int position)
{
    if (position < 0 || position >= m_queue.size() || m_design->currentIndex() < 0)
        return;
    const int type = m_design->currentData().toInt();
    DonationRecord &r = m_queue[position];
    r.state = DonationState::OnAir;
    m_onAir = true;
    if (m_desk.takeItemWithTexts)
        m_desk.takeItemWithTexts(type, r.name, r.amount, r.message.isEmpty() ? QStringLiteral(" ") : r.message);
    m_confetti = false;
    const double threshold = m_threshold->value();
    if (m_confettiBox->isChecked() && threshold > 0 && r.value >= threshold
        && !(m_desk.isOnAir && m_desk.isOnAir(kEffectsSection))) {
        if (m_desk.takeItem)
            m_desk.takeItem(kConfettiType);
        m_confetti = true;
    }
    refreshTable();
    ++m_generation;
    const int stay = m_desk.stayMs ? m_desk.stayMs(type) : GfxItem::defaults(type).durationMs;
    m_finishPosition = position;
    m_finishAt = steadyNow() + stay + kAfterStayMs;
    m_stayTimer->start(stay + kAfterStayMs);
}

void DonationsWindow::finishDue()
{
    if (m_finishAt < 0)
        return;
    if (steadyNow() < m_finishAt) {
        m_stayTimer->start(int(m_finishAt - steadyNow()));
        return;
    }
    m_finishAt = -1;
    finishOnAir(m_finishPosition, m_generation);
}

void DonationsWindow::finishOnAir(int position, int generation)
{
    if (generation != m_generation)
        return;
    if (m_confetti && m_desk.isOnAir && m_desk.isOnAir(kEffectsSection) && m_desk.onAirType
        && m_desk.onAirType(kEffectsSection) == kConfettiType && m_desk.takeOff)
        m_desk.takeOff(kEffectsSection);
    m_confetti = false;
    if (position >= 0 && position < m_queue.size() && m_queue.at(position).state == DonationState::OnAir)
        m_queue[position].state = DonationState::Shown;
    m_onAir = false;
    refreshTable();
    showNext();
}

void DonationsWindow::pauseToggled(bool paused)
{
    if (paused) {
        m_pause->setText(tr("Paused: press to go on"));
        m_pause->setStyleSheet(QStringLiteral("background-color: #b26a00; color: white; font-weight: bold;"));
        return;
    }
    m_pause->setText(tr("Pause"));
    m_pause->setStyleSheet(QString());
    showNext();
}

DonationGoal DonationsWindow::goal() const
{
    DonationGoal g;
    g.title = m_goalTitle->text().trimmed();
    g.currency = m_currency->text().trimmed();
    g.raised = m_raised->value();
    g.target = m_target->value();
    g.recent = m_recent;
    return g;
}

void DonationsWindow::saveGoal()
{
    if (m_loading)
        return;
    const DonationGoal g = goal();
    if (m_publish)
        m_publish(g);
    if (!m_database)
        return;
    QJsonArray recent;
    for (const auto &pair : g.recent)
        recent.append(QJsonArray{pair.first, pair.second});
    m_database->setSetting(QStringLiteral("donations/goalTitle"), g.title);
    m_database->setSetting(QStringLiteral("donations/currency"), g.currency);
    m_database->setSetting(QStringLiteral("donations/goalTarget"), g.target);
    m_database->setSetting(QStringLiteral("donations/raised"), g.raised);
    m_database->setSetting(QStringLiteral("donations/recent"),
                           QString::fromUtf8(QJsonDocument(recent).toJson(QJsonDocument::Compact)));
}

void DonationsWindow::saveSettings()
{
    if (m_loading || !m_database)
        return;
    const QString links =
        QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(m_links)).toJson(QJsonDocument::Compact));
    // The entries hold service tokens: kept protected, never in clear, and
    // never stored empty over the ones stored before.
    QString stored;
    QString why;
    if (platform::SecretStore::protectText(links, &stored, &why)) {
        m_database->setSetting(QStringLiteral("donations/links"), stored);
    } else {
        m_recognised->setText(tr("Not stored, so it lasts only until the studio closes: %1").arg(why));
        logEvent(LogLevel::Error, kArea,
                 QStringLiteral("The donation links were not stored, the ones stored before are kept: %1").arg(why));
    }
    m_database->setSetting(QStringLiteral("donations/style"), m_design->currentData().toInt());
    m_database->setSetting(QStringLiteral("donations/auto"), m_auto->isChecked());
    m_database->setSetting(QStringLiteral("donations/confetti"), m_confettiBox->isChecked());
    m_database->setSetting(QStringLiteral("donations/bigFrom"), m_threshold->value());
}
