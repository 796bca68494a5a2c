/*
 * Builds the account side of the Social Chat window and wires the timers, shortcuts and hub
 * signals that drive the whole of it. A static table describes the platforms; each entry becomes a
 * box whose widgets are kept in m_accounts under the platform's number, and that same number
 * selects the hub's operations. Typed text travels from the fields through saveAccounts into the
 * settings, then through connectPlatform to the table's function and the hub. The hub's
 * statusChanged signal leads back to refreshStatus, which redraws labels and buttons from what the
 * hub reports. The panels must be built before refreshStatus runs, because it uses their widgets
 * unchecked.
 */
#include "studio/audience/socialchatwindow.h"

#include "common/logevent.h"
#include "common/look.h"
#include "common/openaddress.h"
#include "common/outsidetext.h"
#include "platform/secretstore.h"
#include "studio/audience/audiencehub.h"
#include "studio/model/settingsstore.h"
#include "studio/model/studioclock.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

namespace {

// The values are also array indexes and tab positions in buildAccountsPanel, where the arrays have
// two places, so a new tab means enlarging those arrays too.
enum Tab { LivePlatforms, Messengers };

// One account box: its platform, settings word, fields and the hub's operations.
struct AccountKind
{
    // The number the hub knows the platform by; also the key in m_accounts and in the table of
    // disconnectFromHub. It need not follow the order of the list.
    int code;
    Tab tab;
    // Stem of the settings names: "twitch" gives social/twitch for the main field and
    // social/twitchAir for the tick box, and a secret field adds "Secret". Changing a stem leaves
    // the values already stored under the old name unread.
    const char *key;
    const char *mainPlaceholder;
    const char *secretPlaceholder; // null: no secret field
    const char *secretTip;
    // True when the main field is itself a token or private address: it is then shown as a
    // password and goes through SecretStore when saved and when read.
    bool masked;
    // Takes the main text first and the secret second. The YouTube and Facebook entries swap the
    // two for the hub, whose calls take the secret first.
    void (*connect)(AudienceHub *hub, const QString &main, const QString &secret);
    // Stands last with a default, so entries without steps can simply end at the connect function.
    const char *hint = nullptr; // the steps under the box, one a line
};

const QList<AccountKind> &accountKinds()
{
    // Built once, on the first call, and never changed, so pointers into it stay valid while the
    // program runs. The order here is the order of the boxes on each tab. The texts are only
    // marked for translation here; tr() looks them up when the widgets are made, so the context
    // must stay the class name.
    static const QList<AccountKind> kinds{
        {1, LivePlatforms, "youtube",
         QT_TRANSLATE_NOOP("SocialChatWindow", "Channel (@name or address) or the live video"),
         QT_TRANSLATE_NOOP("SocialChatWindow", "YouTube Data API key"),
         QT_TRANSLATE_NOOP("SocialChatWindow",
                           "A free key from Google Cloud (YouTube Data API v3). Only reading: "
                           "nothing is posted to the channel"),
         false,
         [](AudienceHub *hub, const QString &main, const QString &secret) { hub->connectYouTube(secret, main); }},
        {4, LivePlatforms, "facebook",
         QT_TRANSLATE_NOOP("SocialChatWindow", "Page (name or address) or the live video"),
         QT_TRANSLATE_NOOP("SocialChatWindow", "Page access token"),
         QT_TRANSLATE_NOOP("SocialChatWindow",
                           "Your own token of the page from Meta (Graph API Explorer or Meta "
                           "Business Suite), with the right to read the page's live videos"),
         false,
         [](AudienceHub *hub, const QString &main, const QString &secret) { hub->connectFacebook(secret, main); }},
        {2, LivePlatforms, "twitch", QT_TRANSLATE_NOOP("SocialChatWindow", "Channel name"), nullptr, nullptr, false,
         [](AudienceHub *hub, const QString &main, const QString &) { hub->connectTwitch(main); }},
        {3, LivePlatforms, "kick", QT_TRANSLATE_NOOP("SocialChatWindow", "Channel name"), nullptr, nullptr, false,
         [](AudienceHub *hub, const QString &main, const QString &) { hub->connectKick(main); }},
        {5, LivePlatforms, "vk", QT_TRANSLATE_NOOP("SocialChatWindow", "Channel name on VK Video Live"), nullptr,
         nullptr, false, [](AudienceHub *hub, const QString &main, const QString &) { hub->connectVkVideo(main); }},
        {6, LivePlatforms, "rumble",
         QT_TRANSLATE_NOOP("SocialChatWindow", "Live Stream API address from your Rumble account"), nullptr, nullptr,
         true, [](AudienceHub *hub, const QString &main, const QString &) { hub->connectRumble(main); }},
        {7, Messengers, "telegram",
         QT_TRANSLATE_NOOP("SocialChatWindow", "Token of the broadcast's bot (from @BotFather)"), nullptr, nullptr,
         true, [](AudienceHub *hub, const QString &main, const QString &) { hub->connectTelegram(main); },
         QT_TRANSLATE_NOOP("SocialChatWindow",
                           "1. In Telegram write to @BotFather and send /newbot.\n"
                           "2. Give the bot a name; it answers with a token.\n"
                           "3. Paste the token above and press Connect.\n"
                           "4. Tell the viewers the bot's @name: they write to it.")},
        {8, Messengers, "vkMessages", QT_TRANSLATE_NOOP("SocialChatWindow", "Access token of the VK community"),
         nullptr, nullptr, true, [](AudienceHub *hub, const QString &main, const QString &) { hub->connectVk(main); },
         QT_TRANSLATE_NOOP("SocialChatWindow",
                           "1. In your VK community: Manage > Messages: on.\n"
                           "2. Manage > API usage: create a token with access to messages.\n"
                           "3. On the same page, Long Poll API: on, and in its events 'Message received'.\n"
                           "4. Paste the token above. Viewers write to the community.")},
        {9, Messengers, "discord", QT_TRANSLATE_NOOP("SocialChatWindow", "Token of the broadcast's Discord bot"),
         nullptr, nullptr, true,
         [](AudienceHub *hub, const QString &main, const QString &) { hub->setDiscordBot(main); },
         QT_TRANSLATE_NOOP("SocialChatWindow",
                           "1. https://discord.com/developers/applications: New Application, then the Bot page: "
                           "Reset Token and copy it.\n"
                           "2. On the same page switch on Message Content Intent.\n"
                           "3. Invite the bot to your server (OAuth2 > URL Generator: bot, Read Messages).\n"
                           "4. Paste the token above. What viewers write where the bot reads comes here.")},
    };
    return kinds;
}

// Returns null for a number outside the table; connectPlatform and disconnectPlatform use that to
// ignore unknown codes.
const AccountKind *accountKind(int code)
{
    for (const AccountKind &kind : accountKinds())
        if (kind.code == code)
            return &kind;
    return nullptr;
}

// Looks the hub's member function up by platform number. A number missing from the map yields a
// null member pointer and nothing is called, so a platform added to accountKinds() needs its entry
// here as well, or its Disconnect button would do nothing.
void disconnectFromHub(AudienceHub *hub, int code)
{
    using Disconnect = void (AudienceHub::*)();
    static const QMap<int, Disconnect> ops{
        {1, &AudienceHub::disconnectYouTube}, {2, &AudienceHub::disconnectTwitch}, {3, &AudienceHub::disconnectKick},
        {4, &AudienceHub::disconnectFacebook}, {5, &AudienceHub::disconnectVkVideo}, {6, &AudienceHub::disconnectRumble},
        {7, &AudienceHub::disconnectTelegram}, {8, &AudienceHub::disconnectVk}, {9, &AudienceHub::disconnectDiscord}};
    if (const Disconnect op = ops.value(code))
        (hub->*op)();
}

QLabel *greyLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #929298;"));
    return label;
}

QLabel *hintLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #929298; margin-bottom: 6px;"));
    return label;
}

// Messengers that deliver only to a server on the internet, named as they are.
const char *const kWebhookMessengers[] = {"WhatsApp", "Viber", "Facebook Messenger"};

} // namespace

// Both the hub and the settings may be null: the widgets are still built, but hub signals are not
// connected and nothing is loaded or stored.
SocialChatWindow::SocialChatWindow(AudienceHub *audience, SettingsStore *settings, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_hub(audience)
    , m_settings(settings)
    , m_clock(StudioClock::system())
{
    m_onScreenTimer = new QTimer(this);
    m_cycleTimer = new QTimer(this);
    m_cycleTimer->setSingleShot(true);
    m_letGoTimer = new QTimer(this);
    m_letGoTimer->setSingleShot(true);
    m_letGoTimer->setInterval(kLetGoMs);
    connect(m_letGoTimer, &QTimer::timeout, this, &SocialChatWindow::letGo);
    setObjectName(QStringLiteral("socialChatWindow"));
    setWindowTitle(tr("JORV Social Chat"));
    resize(1080, 700);

    // The older key of the YouTube Data API key moves once into its secret
    // setting; one that cannot be protected stays where it is, to move later.
    if (m_settings && readSecret(QStringLiteral("youtubeSecret")).isEmpty()) {
        QString moved;
        QString why;
        if (platform::SecretStore::protectText(readSecret(QStringLiteral("ytKey")), &moved, &why) && !moved.isEmpty())
            m_settings->setSetting(QStringLiteral("social/youtubeSecret"), moved);
    }

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(buildAccountsPanel());
    splitter->addWidget(buildFeedPanel());
    // Extra width goes to the feed when the window grows.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({360, 680});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter);

    m_onScreenTimer->setSingleShot(true);
    connect(m_onScreenTimer, &QTimer::timeout, this, &SocialChatWindow::onScreenEnded);
    connect(m_cycleTimer, &QTimer::timeout, this, &SocialChatWindow::lookAtCycle);
    if (m_hub) {
        // A burst of chat lines gives one update once the burst's event is handled.
        m_feedTimer = new QTimer(this);
        m_feedTimer->setSingleShot(true);
        m_feedTimer->setInterval(0);
        connect(m_feedTimer, &QTimer::timeout, this, &SocialChatWindow::updateFeed);
        // Starting a timer that is already pending only restarts it, so fifty signals sent before
        // control returns to the event loop still end in one updateFeed. The empty qOverload picks
        // the start() without an argument, which keeps the interval of 0.
        connect(m_hub, &AudienceHub::commentsChanged, m_feedTimer, qOverload<>(&QTimer::start));
        connect(m_hub, &AudienceHub::statusChanged, this, &SocialChatWindow::refreshStatus);
        connect(m_hub, &AudienceHub::airChanged, this, &SocialChatWindow::airMoved);
    }
    // Each shortcut works while this window is active. A focused line edit claims plain letters
    // first, so typing a channel name with n, q or h in it does not trigger these actions.
    const auto shortcut = [this](int key, auto action) {
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this, action);
    };
    shortcut(Qt::Key_N, [this] { nextOnAir(); });
    shortcut(Qt::Key_Q, [this] { queueSelected(); });
    shortcut(Qt::Key_H, [this] {
        // An id of 0 means that no comment is selected.
        if (m_hub && selectedCommentId())
            m_hub->setCommentHidden(selectedCommentId(), true);
    });
    shortcut(Qt::Key_Escape, [this] {
        if (m_hub)
            m_hub->takeOffAir();
    });
    // Comes last because refreshStatus writes to the page check box and labels that
    // buildAccountsPanel has made.
    refreshStatus();
    refreshFeed();
    refreshFeedKeys();
}

// Takes the name without its prefix: "youtubeSecret" reads social/youtubeSecret. It is the
// counterpart of storeSecret in saveAccounts, so it suits only values that were stored protected.
QString SocialChatWindow::readSecret(const QString &key) const
{
    if (!m_settings)
        return QString();
    return platform::SecretStore::unprotectText(m_settings->setting(QStringLiteral("social/") + key).toString());
}

// The code must be one from accountKinds(), since the entry is used without a null check. The
// widgets are collected in a local struct and copied into m_accounts at the end; the copy holds
// plain pointers, while the box owns the widgets through its layout.
void SocialChatWindow::addAccount(QLayout *layout, int code)
{
    const AccountKind *kind = accountKind(code);
    AccountWidgets a;
    a.key = QString::fromLatin1(kind->key);
    a.masked = kind->masked;
    auto *box = new QGroupBox(AudienceHub::platformName(code));
    auto *grid = new QGridLayout(box);
    grid->setVerticalSpacing(4);
    int row = 0;
    if (kind->secretPlaceholder) {
        a.secretEdit = new QLineEdit(readSecret(a.key + QStringLiteral("Secret")));
        a.secretEdit->setEchoMode(QLineEdit::Password);
        a.secretEdit->setPlaceholderText(tr(kind->secretPlaceholder));
        a.secretEdit->setToolTip(tr(kind->secretTip));
        grid->addWidget(a.secretEdit, 0, 0, 1, 3);
        // With a secret field the main field moves to row 1, the tick box to row 2 and the status
        // to row 3; without one they are in rows 0, 1 and 2.
        row = 1;
    }
    auto *icon = new QLabel;
    icon->setPixmap(platformIcon(code).pixmap(12, 12));
    grid->addWidget(icon, row, 0);
    // The choice must mirror saveAccounts: a masked value was stored protected and has to be
    // unprotected, while a plain one is read as it is.
    const QString main = kind->masked ? readSecret(a.key)
                                      : (m_settings ? m_settings->setting(QStringLiteral("social/") + a.key).toString()
                                                    : QString());
    a.mainEdit = new QLineEdit(main);
    a.mainEdit->setPlaceholderText(tr(kind->mainPlaceholder));
    if (kind->masked)
        a.mainEdit->setEchoMode(QLineEdit::Password);
    grid->addWidget(a.mainEdit, row, 1, 1, 2);
    a.withBroadcast = new QCheckBox(tr("With the broadcast"));
    a.withBroadcast->setToolTip(tr("Connects by itself when Go Live is pressed, and lets go after the broadcast"));
    a.withBroadcast->setChecked(m_settings
                                && m_settings->setting(QStringLiteral("social/") + a.key + QStringLiteral("Air"), false)
                                       .toBool());
    grid->addWidget(a.withBroadcast, row + 1, 1);
    a.connectButton = new QPushButton(tr("Connect"));
    a.connectButton->setObjectName(QStringLiteral("social_") + a.key);
    grid->addWidget(a.connectButton, row + 1, 2);
    a.statusLabel = greyLabel(QString());
    grid->addWidget(a.statusLabel, row + 2, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    layout->addWidget(box);

    // Asks the hub at the moment of the click instead of trusting the button's text, so one button
    // serves both directions.
    connect(a.connectButton, &QPushButton::clicked, this, [this, code] {
        if (m_hub && m_hub->isConnected(code))
            disconnectPlatform(code);
        else
            connectPlatform(code);
    });
    // Fires on Enter or when the field loses focus, so the settings are written once per edit. The
    // textChanged signal below fires on each change and only updates which buttons are enabled.
    connect(a.mainEdit, &QLineEdit::editingFinished, this, &SocialChatWindow::saveAccounts);
    connect(a.mainEdit, &QLineEdit::textChanged, this, &SocialChatWindow::refreshConnectKeys);
    if (a.secretEdit)
        connect(a.secretEdit, &QLineEdit::editingFinished, this, &SocialChatWindow::saveAccounts);
    // Connected after setChecked above, so loading the stored state does not start a save. Such a
    // save would reach refreshStatus while the page widgets do not exist yet.
    connect(a.withBroadcast, &QCheckBox::toggled, this, &SocialChatWindow::saveAccounts);
    // The map is ordered by code, so loops over it go 1, 2, 3 and so on, whereas the boxes on the
    // first tab start with 1, 4, 2.
    m_accounts.insert(code, a);
}

// Also creates the members that refreshStatus and refreshConnectKeys depend on: the page check
// box, the two address labels and the two keys for all accounts.
QWidget *SocialChatWindow::buildAccountsPanel()
{
    auto *pages = new QTabWidget;
    pages->setObjectName(QStringLiteral("socialPages"));
    QWidget *tabs[2] = {new QWidget, new QWidget};
    QVBoxLayout *layouts[2];
    for (int t = 0; t < 2; ++t) {
        layouts[t] = new QVBoxLayout(tabs[t]);
        layouts[t]->setContentsMargins(0, 0, 6, 0);
    }
    layouts[Messengers]->addWidget(
        [] {
            auto *l = new QLabel(tr("Viewers write to the broadcast privately, from their messenger. Their messages "
                                    "come into the same list, marked with the messenger's name, and go on air like "
                                    "any comment."));
            l->setWordWrap(true);
            return l;
        }());
    for (const AccountKind &kind : accountKinds()) {
        addAccount(layouts[kind.tab], kind.code);
        if (kind.hint)
            layouts[kind.tab]->addWidget(hintLabel(tr(kind.hint)));
    }
    for (const char *name : kWebhookMessengers) {
        auto *box = new QGroupBox(QString::fromLatin1(name));
        auto *l = new QVBoxLayout(box);
        auto *why = new QLabel(tr("Not yet: it delivers messages only to a server on the internet (a webhook), which "
                                  "this studio is not."));
        why->setWordWrap(true);
        l->addWidget(why);
        // These boxes only inform. They are disabled and never enter m_accounts, so saving and
        // connecting pass them by.
        box->setEnabled(false);
        layouts[Messengers]->addWidget(box);
    }

    auto *pageBox = new QGroupBox(tr("Audience page"));
    auto *pageRow = new QHBoxLayout(pageBox);
    m_pageCheck = new QCheckBox(tr("On"));
    m_pageCheck->setToolTip(tr("A page served by this studio, where viewers write to you from a phone (also the QR code)"));
    m_pageLabel = new QLabel;
    m_pageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pageRow->addWidget(m_pageCheck);
    pageRow->addWidget(m_pageLabel, 1);
    layouts[LivePlatforms]->addWidget(pageBox);

    auto *lanBox = new QGroupBox(tr("Chat on the local network"));
    auto *lanGrid = new QGridLayout(lanBox);
    m_lanLabel = new QLabel;
    m_lanLabel->setWordWrap(true);
    m_lanLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *open = new QPushButton(tr("Open"));
    open->setObjectName(QStringLiteral("socialLanOpen"));
    lanGrid->addWidget(m_lanLabel, 0, 0);
    lanGrid->addWidget(open, 0, 1);
    lanGrid->addWidget(greyLabel(tr("Open this address on a tablet, phone or another computer of the same network: the "
                                    "whole chat, always up to date, for the presenter or the moderator. It only shows; "
                                    "nothing goes on air from it.")),
                       1, 0, 1, 2);
    lanGrid->setColumnStretch(0, 1);
    layouts[LivePlatforms]->addWidget(lanBox);
    layouts[LivePlatforms]->addWidget(greyLabel(tr("TikTok and Instagram give no chat to other programs.")));
    // The stretch must follow the last widget of each tab; it takes up the spare height and keeps
    // the boxes together at the top.
    for (QVBoxLayout *l : layouts)
        l->addStretch();

    const QString tabNames[2] = {tr("Live platforms"), tr("Messengers")};
    for (int t = 0; t < 2; ++t) {
        auto *scroll = new QScrollArea;
        // Lets the page follow the width of the scroll area, so long labels wrap; the horizontal
        // scroll bar is switched off below.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(tabs[t]);
        pages->addTab(scroll, tabNames[t]);
    }
    // Restored before currentChanged is connected, so opening the window does not write the same
    // page number back.
    pages->setCurrentIndex(m_settings ? m_settings->setting(QStringLiteral("social/page"), 0).toInt() : 0);
    connect(pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_settings)
            m_settings->setSetting(QStringLiteral("social/page"), index);
    });

    auto *panel = new QWidget;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    // Only the tabs stretch. The two keys sit below them, outside the scroll areas, and stay in
    // view on both tabs.
    column->addWidget(pages, 1);
    auto *buttons = new QHBoxLayout;
    auto *all = m_connectAllKey = new QPushButton(tr("Connect all"));
    all->setObjectName(QStringLiteral("socialConnectAll"));
    auto *none = m_disconnectAllKey = new QPushButton(tr("Disconnect all"));
    buttons->addWidget(all);
    buttons->addWidget(none);
    column->addLayout(buttons);
    connect(all, &QPushButton::clicked, this, &SocialChatWindow::connectAll);
    connect(none, &QPushButton::clicked, this, [this] {
        if (m_hub)
            m_hub->disconnectAll();
    });
    connect(m_pageCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (m_hub) {
            if (on)
                m_hub->startAudiencePage();
            else
                m_hub->stopAudiencePage();
        }
        // Sets the box from what the hub reports, so a start that did not take hold unticks it
        // again. refreshStatus blocks the box's signals, which keeps this handler from being
        // entered a second time.
        refreshStatus();
    });
    connect(open, &QPushButton::clicked, this, [this] {
        // The page has to be started before its address is opened, and nothing opens when the
        // start returns false. The word "chat" is appended without a separator.
        if (m_hub && m_hub->startAudiencePage())
            openAddress(QUrl(m_hub->pageAddress() + QStringLiteral("chat")), this);
        refreshStatus();
    });
    return panel;
}

QIcon SocialChatWindow::platformIcon(int code)
{
    QPixmap pixmap(12, 12);
    // A new pixmap has undefined content, so it is cleared before the square is drawn; the 10 by
    // 10 square leaves a margin of one pixel on each side.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AudienceHub::platformColour(code));
    painter.drawRoundedRect(QRectF(1, 1, 10, 10), 2, 2);
    return QIcon(pixmap);
}

// Writes every account, not just the edited one, and then refreshes the status so that a storing
// problem shows in its box at once.
void SocialChatWindow::saveAccounts()
{
    if (!m_settings)
        return;
    for (auto it = m_accounts.begin(); it != m_accounts.end(); ++it) {
        AccountWidgets &a = it.value();
        // Cleared on each save, so a message disappears as soon as a later save succeeds. One text
        // per account is enough because no entry of the table has both a masked main field and a
        // secret field.
        a.secretProblem.clear();
        // A secret that cannot be protected is not stored empty: the one stored before stays.
        const auto storeSecret = [this, &a](const QString &key, const QString &plain) {
            QString stored;
            QString why;
            if (platform::SecretStore::protectText(plain, &stored, &why)) {
                m_settings->setSetting(key, stored);
                return;
            }
            a.secretProblem = tr("Not stored, so it lasts only until the studio closes: %1").arg(why);
            // The log gets the setting's name and the reason, not the secret itself.
            logEvent(LogLevel::Error, QStringLiteral("Social Chat"),
                     QStringLiteral("The secret %1 was not stored, the one stored before is kept: %2").arg(key, why));
        };
        const QString base = QStringLiteral("social/") + a.key;
        const QString main = a.mainEdit->text().trimmed();
        if (a.masked)
            storeSecret(base, main);
        else
            m_settings->setSetting(base, main);
        m_settings->setSetting(base + QStringLiteral("Air"), a.withBroadcast->isChecked());
        if (a.secretEdit)
            storeSecret(base + QStringLiteral("Secret"), a.secretEdit->text().trimmed());
    }
    refreshStatus();
}

// Saves first, but then hands the hub the text from the fields and not from the settings. A secret
// that could not be stored therefore still works until the studio closes.
void SocialChatWindow::connectPlatform(int code)
{
    const AccountKind *kind = accountKind(code);
    if (!kind || !m_hub)
        return;
    saveAccounts();
    // The entry exists because the constructor makes a box for each kind in the table, and the
    // check above has ruled out other codes; otherwise operator[] would insert an account with
    // null widgets.
    const AccountWidgets &a = m_accounts[code];
    const QString secret = a.secretEdit ? a.secretEdit->text().trimmed() : QString();
    kind->connect(m_hub, a.mainEdit->text().trimmed(), secret);
}

void SocialChatWindow::disconnectPlatform(int code)
{
    if (m_hub && accountKind(code))
        disconnectFromHub(m_hub, code);
}

void SocialChatWindow::connectAll()
{
    if (!m_hub)
        return;
    // Iterating stays valid although connectPlatform saves accounts on the way: that changes
    // values in the map but adds or removes no key. Blank accounts and those already connected are
    // skipped.
    for (auto it = m_accounts.cbegin(); it != m_accounts.cend(); ++it)
        if (!it->mainEdit->text().trimmed().isEmpty() && !m_hub->isConnected(it.key()))
            connectPlatform(it.key());
}

void SocialChatWindow::connectWithBroadcast()
{
    // A new broadcast keeps what the end of the last one would have let go.
    m_letGoTimer->stop();
    if (!m_hub)
        return;
    QStringList names;
    for (auto it = m_accounts.cbegin(); it != m_accounts.cend(); ++it)
        if (it->withBroadcast->isChecked() && !it->mainEdit->text().trimmed().isEmpty()
            && !m_hub->isConnected(it.key())) {
            connectPlatform(it.key());
            // connectPlatform returns no result, so the log line names the accounts that were
            // asked to connect.
            names.append(AudienceHub::platformName(it.key()));
        }
    if (!names.isEmpty())
        logEvent(LogLevel::Info, QStringLiteral("Social Chat"),
                 QStringLiteral("Connected with the broadcast: ") + names.join(QStringLiteral(", ")));
}

void SocialChatWindow::scheduleLetGo()
{
    // Starting again while it runs begins the full delay anew: with the default 60000 ms, ends at
    // 0 s and at 40 s lead to one let-go at 100 s.
    m_letGoTimer->start();
}

void SocialChatWindow::setLetGoDelay(int ms)
{
    // If the timer is already running, it counts the new delay from now.
    m_letGoTimer->setInterval(ms);
}

void SocialChatWindow::letGo()
{
    // An isLive that the owner has not set counts as not live; calling the empty function would
    // throw.
    if (isLive && isLive())
        return;
    for (auto it = m_accounts.cbegin(); it != m_accounts.cend(); ++it)
        if (it->withBroadcast->isChecked())
            disconnectPlatform(it.key());
}

QString SocialChatWindow::statusText(int code) const
{
    return m_hub ? m_hub->statusText(code) : QString();
}

void SocialChatWindow::refreshConnectKeys()
{
    // Connect needs the account's name, address or token typed first.
    bool toConnect = false;
    bool toLetGo = false;
    for (auto it = m_accounts.cbegin(); it != m_accounts.cend(); ++it) {
        const bool connected = m_hub && m_hub->isConnected(it.key());
        const bool typed = !it->mainEdit->text().trimmed().isEmpty();
        // A connected account keeps its button enabled even when its field has been emptied, since
        // the button then means Disconnect.
        it->connectButton->setEnabled(m_hub && (connected || typed));
        // "Connect all" needs at least one account that is filled and not yet connected. If two
        // are filled and both connected, it goes grey while "Disconnect all" stays enabled.
        toConnect = toConnect || (typed && !connected);
        toLetGo = toLetGo || connected;
    }
    // The accounts are built before these two keys, hence the check. They are created together, so
    // testing one covers both.
    if (m_connectAllKey) {
        m_connectAllKey->setEnabled(m_hub && toConnect);
        m_disconnectAllKey->setEnabled(toLetGo);
    }
}

void SocialChatWindow::refreshStatus()
{
    for (auto it = m_accounts.cbegin(); it != m_accounts.cend(); ++it) {
        const QString detail = statusText(it.key()).trimmed();
        // The detail may quote what the chat service answered.
        setOutsideText(it->statusLabel,
                       !it->secretProblem.isEmpty() ? it->secretProblem
                           : detail.isEmpty()       ? tr("Not connected")
                                                    : detail);
        const bool connected = m_hub && m_hub->isConnected(it.key());
        it->connectButton->setText(connected ? tr("Disconnect") : tr("Connect"));
        setLit(it->connectButton, connected);
    }
    refreshConnectKeys();
    const bool running = m_hub && m_hub->isPageRunning();
    // Without this, setChecked would emit toggled, and the handler would start or stop the page
    // just because the display was refreshed. The earlier blocking state is kept and put back at
    // the end.
    const bool blocked = m_pageCheck->blockSignals(true);
    m_pageCheck->setChecked(running);
    const QString pageProblem = m_hub ? m_hub->pageStatus() : QString();
    // Shows the address while the page runs, otherwise the hub's explanation, or "off" when there
    // is none. The hub can be used here because running is true only when it is not null.
    m_pageLabel->setText(running ? m_hub->pageAddress() : pageProblem.isEmpty() ? tr("off") : pageProblem);
    m_lanLabel->setText(running ? m_hub->pageAddress() + QStringLiteral("chat")
                                : tr("Starts with the audience page (Open)"));
    m_pageCheck->blockSignals(blocked);
}
