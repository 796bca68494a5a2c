/*
 * Builds the operator's window for data sources, chat comments, the poll and the widgets, and
 * passes each action on to DataHub or AudienceHub, either of which may be null. The hubs hold the
 * state: their signals call the fill methods, which redraw the controls from it. Row numbers in
 * the comment and source lists serve as hub indexes, so the lists must keep the hub's order. Edits
 * in the source form are stored at once, and m_loadingForm keeps the form's own filling from being
 * stored as an edit. All four tabs must exist before the first fill, because the fill methods use
 * their controls directly.
 */
#include "studio/audience/audiencewindow.h"

#include "common/openaddress.h"
#include "common/outsidetext.h"
#include "studio/audience/audiencehub.h"
#include "studio/audience/datahub.h"
#include "studio/audience/weatherfetch.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Computed while the program loads, before the application object exists, so accentColour() must
// not depend on that object.
const QColor kShownComment = AudienceHub::accentColour();
const QColor kFailedSource(239, 83, 80);
const QColor kSourceOff(130, 130, 130);
const QString kOnAirStyle = QStringLiteral("background-color: #c62828; color: white;");
const QString kFailedStyle = QStringLiteral("color: #ef5350;");
const QString kRowSeparator = QStringLiteral("  \u00b7  ");

// What the source form shows for each kind of source.
struct KindForm
{
    int kind;
    // These flags decide which rows loadSourceForm shows. A hidden field keeps its contents and is
    // still saved with the rest.
    bool address;
    bool place;
    bool mapping; // with the kind's mapping hint as help
    bool ticker;
    // Untranslated text, passed through trWindow when shown. When null, a kind with a mapping
    // shows its mapping hint, and one without shows no help.
    const char *help;
};
// Looked up by kind, so the order is free except for the first entry, which kindForm returns for a
// kind it doesn't find. A new kind without an entry here would get the form of News.
const KindForm kKindForms[] = {
    {DataKind::News, true, false, false, true, nullptr},
    {DataKind::Json, true, false, true, false, nullptr},
    {DataKind::Table, true, false, false, false,
     QT_TRANSLATE_NOOP("AudienceWindow",
                       "A CSV file, an Excel (.xlsx) or OpenDocument (.ods) workbook, or a Google Sheets link; the "
                       "first row names the fields. Cells are read as the file stores them: a date may come as its "
                       "day number and a result unrounded.")},
    {DataKind::Weather, false, true, false, false,
     QT_TRANSLATE_NOOP("AudienceWindow",
                       "The weather of the place, from the Norwegian Meteorological Institute (MET Norway), free "
                       "and without a key, refreshed at most every 10 minutes. Data: MET Norway, CC BY 4.0.")},
    {DataKind::Sports, true, false, true, false, nullptr},
    {DataKind::Rundown, true, false, false, true, nullptr},
};

// The reference points into a constant table, so callers may keep it.
const KindForm &kindForm(int kind)
{
    for (const KindForm &f : kKindForms)
        if (f.kind == kind)
            return f;
    return kKindForms[0];
}

// The built-in widget pages the audience page serves.
struct WidgetInfo
{
    // Becomes part of the button names and is passed to widgetUrl(), so it must match the id the
    // hub knows the page by.
    const char *id;
    const char *title;
    const char *description;
};
// The rows of the Widgets tab follow this order. The texts are only marked for translation here,
// because no translator is installed when the table is built.
const WidgetInfo kWidgets[] = {
    {"comments", QT_TRANSLATE_NOOP("AudienceWindow", "Comments"),
     QT_TRANSLATE_NOOP("AudienceWindow", "The newest comments of the viewers, one under the other")},
    {"poll", QT_TRANSLATE_NOOP("AudienceWindow", "Poll"),
     QT_TRANSLATE_NOOP("AudienceWindow", "The question and the answers, with the votes moving")},
    {"captions", QT_TRANSLATE_NOOP("AudienceWindow", "Captions"),
     QT_TRANSLATE_NOOP("AudienceWindow", "The live captions in one language")},
    {"headlines", QT_TRANSLATE_NOOP("AudienceWindow", "Headlines"),
     QT_TRANSLATE_NOOP("AudienceWindow", "The headlines of a news feed, one after another")},
    {"data", QT_TRANSLATE_NOOP("AudienceWindow", "Data"),
     QT_TRANSLATE_NOOP("AudienceWindow", "Any words with live fields, such as the temperature or a price")},
};

// Translates a text marked in the tables above. The context must equal the one in
// QT_TRANSLATE_NOOP, or the lookup finds nothing and the English text is shown.
QString trWindow(const char *text)
{
    return QCoreApplication::translate("AudienceWindow", text);
}

} // namespace

// The label is made without a parent and gets one when it is added to a layout. Its text can be
// selected with the mouse, so an address in a hint can be copied.
QLabel *makeHintLabel(const QString &text)
{
    auto *label = new QLabel(text);
    // Hints name addresses like /widgets/<file name>: never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #9aa0aa;"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Qt::Window keeps this a window of its own even when it has a parent.
AudienceWindow::AudienceWindow(DataHub *data, AudienceHub *audience, QWidget *parent)
    : QWidget(parent, Qt::Window),
      m_dataHub(data),
      m_audienceHub(audience)
{
    setObjectName(QStringLiteral("audiencewindow"));
    setWindowTitle(tr("Data and audience"));
    resize(1120, 780);

    // The order of the tabs is the index showTab takes: 0 live data, 1 comments, 2 poll, 3
    // widgets.
    m_tabs = new QTabWidget(this);
    m_tabs->setDocumentMode(true);
    m_tabs->addTab(buildLiveDataTab(), tr("Live data"));
    m_tabs->addTab(buildCommentsTab(), tr("Comments"));
    m_tabs->addTab(buildPollTab(), tr("Poll"));
    m_tabs->addTab(buildWidgetsTab(), tr("Widgets"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_tabs);

    // Connected only after the tabs are built, since a signal arriving earlier would reach fill
    // methods whose controls don't exist yet.
    if (m_dataHub)
        connect(m_dataHub, &DataHub::changed, this, &AudienceWindow::onDataChanged);
    if (m_audienceHub) {
        connect(m_audienceHub, &AudienceHub::commentsChanged, this, &AudienceWindow::fillComments);
        connect(m_audienceHub, &AudienceHub::pollChanged, this, &AudienceWindow::fillPoll);
        connect(m_audienceHub, &AudienceHub::statusChanged, this, &AudienceWindow::fillStatus);
        connect(m_audienceHub, &AudienceHub::airChanged, this, &AudienceWindow::fillPoll);
    }

    // Shows what the hubs already hold. Sources or a poll from before the window was opened send
    // no new signal, so without these calls the controls would stay blank until the next change.
    fillSourceList();
    fillComments();
    fillPoll();
    fillStatus();
}

// QTabWidget ignores an index that has no tab, so a wrong number leaves the current tab in place.
void AudienceWindow::showTab(int index)
{
    m_tabs->setCurrentIndex(index);
}

// --- Comments ---------------------------------------------------------------

QWidget *AudienceWindow::buildCommentsTab()
{
    // Has no parent yet: addTab in the constructor takes ownership of the page and, with it, of
    // everything laid out on it.
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);

    auto *grid = new QGridLayout;
    m_youTubeKey = new QLineEdit;
    m_youTubeKey->setObjectName(QStringLiteral("youTubeKey"));
    // Masks the key on the screen only; connectChats still reads it in full through text().
    m_youTubeKey->setEchoMode(QLineEdit::Password);
    m_youTubeKey->setPlaceholderText(tr("YouTube Data API key"));
    m_youTubeVideo = new QLineEdit;
    m_youTubeVideo->setObjectName(QStringLiteral("youTubeVideo"));
    m_youTubeVideo->setPlaceholderText(tr("Address of the live video on YouTube"));
    auto *connectButton = new QPushButton(tr("Connect"));
    connectButton->setObjectName(QStringLiteral("chatConnect"));
    m_twitchChannel = new QLineEdit;
    m_twitchChannel->setObjectName(QStringLiteral("twitchChannel"));
    m_twitchChannel->setPlaceholderText(tr("Twitch channel"));
    auto *disconnectButton = new QPushButton(tr("Disconnect"));
    disconnectButton->setObjectName(QStringLiteral("chatDisconnect"));
    grid->addWidget(new QLabel(QStringLiteral("YouTube")), 0, 0);
    grid->addWidget(m_youTubeKey, 0, 1);
    grid->addWidget(m_youTubeVideo, 0, 2);
    grid->addWidget(connectButton, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Twitch")), 1, 0);
    grid->addWidget(m_twitchChannel, 1, 1, 1, 2);
    grid->addWidget(disconnectButton, 1, 3);
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);

    m_chatStatus = new QLabel;
    m_chatStatus->setObjectName(QStringLiteral("chatStatus"));
    layout->addWidget(m_chatStatus);

    auto *pageRow = new QHBoxLayout;
    m_pageBox = new QCheckBox(tr("Audience page"));
    m_pageBox->setObjectName(QStringLiteral("audiencePage"));
    m_pageBox->setToolTip(tr("A page served by this studio, where viewers vote and write to you from a phone"));
    m_pageAddress = new QLabel;
    m_pageAddress->setObjectName(QStringLiteral("pageAddress"));
    m_pageAddress->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pageCommentsBox = new QCheckBox(tr("Comments from the page"));
    m_pageCommentsBox->setObjectName(QStringLiteral("pageComments"));
    // Set before the toggled signal is connected further down, so showing the stored choice
    // doesn't send it back to the hub.
    m_pageCommentsBox->setChecked(m_audienceHub && m_audienceHub->commentsOpen());
    auto *openButton = new QPushButton(tr("Open"));
    openButton->setObjectName(QStringLiteral("pageOpen"));
    auto *qrButton = new QPushButton(tr("QR code on air"));
    qrButton->setObjectName(QStringLiteral("qrOnAir"));
    qrButton->setToolTip(tr("Shows the code of the audience page over Program, to be scanned with a phone"));
    pageRow->addWidget(m_pageBox);
    pageRow->addWidget(m_pageAddress, 1);
    pageRow->addWidget(m_pageCommentsBox);
    pageRow->addWidget(openButton);
    pageRow->addWidget(qrButton);
    layout->addLayout(pageRow);

    m_commentList = new QListWidget;
    m_commentList->setObjectName(QStringLiteral("commentList"));
    m_commentList->setWordWrap(true);
    m_commentList->setAlternatingRowColors(true);
    layout->addWidget(m_commentList, 1);

    auto *airRow = new QHBoxLayout;
    auto *commentAir = new QPushButton(tr("Comment on air"));
    // greyKeys finds this button by its object name. If the name changes in one place only, the
    // button is no longer greyed, and no error is reported.
    commentAir->setObjectName(QStringLiteral("commentAir"));
    auto *takeOff = new QPushButton(tr("Take off air"));
    // The poll tab has a button with the same caption, so the object names must differ for
    // greyKeys to reach both.
    takeOff->setObjectName(QStringLiteral("commentTakeOff"));
    auto *clearButton = new QPushButton(tr("Clear the list"));
    clearButton->setObjectName(QStringLiteral("commentsClear"));
    airRow->addWidget(commentAir);
    airRow->addWidget(takeOff);
    airRow->addStretch();
    airRow->addWidget(clearButton);
    layout->addLayout(airRow);

    connect(connectButton, &QPushButton::clicked, this, &AudienceWindow::connectChats);
    connect(disconnectButton, &QPushButton::clicked, this, [this] {
        if (!m_audienceHub)
            return;
        // Asked before disconnectAll(), because afterwards no platform would count as connected.
        // Platforms are numbered from 1 up to and including kPlatforms.
        bool anyChat = false;
        for (int platform = 1; platform <= AudienceHub::kPlatforms; ++platform)
            anyChat = anyChat || m_audienceHub->isConnected(platform);
        m_audienceHub->disconnectAll();
        // Written after the disconnect, whose status signals make fillStatus replace the text of
        // this label.
        if (!anyChat)
            m_chatStatus->setText(tr("No chat was connected: there was nothing to disconnect."));
    });
    connect(m_pageBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_audienceHub)
            return;
        if (on)
            m_audienceHub->startAudiencePage();
        else
            m_audienceHub->stopAudiencePage();
        // Puts the box back to the true state: if the page couldn't start, the tick disappears
        // again. fillStatus blocks the box's signals, so this doesn't call the handler a second
        // time.
        fillStatus();
    });
    connect(m_pageCommentsBox, &QCheckBox::toggled, this, [this](bool on) {
        if (m_audienceHub)
            m_audienceHub->setCommentsOpen(on);
    });
    connect(openButton, &QPushButton::clicked, this, [this] {
        // Starts the page if needed and opens the address only when the hub reports success;
        // otherwise the browser would meet a page nobody serves.
        if (m_audienceHub && m_audienceHub->startAudiencePage())
            openAddress(QUrl(m_audienceHub->pageAddress()), this);
    });
    connect(qrButton, &QPushButton::clicked, this, [this] {
        // This mode shows no particular comment, hence -1 in place of a comment index.
        if (m_audienceHub)
            m_audienceHub->setAir(int(AirMode::Join), -1);
    });
    connect(commentAir, &QPushButton::clicked, this, &AudienceWindow::putCommentOnAir);
    connect(m_commentList, &QListWidget::itemDoubleClicked, this, &AudienceWindow::putCommentOnAir);
    // The "Comment on air" button depends on a selected row, so a new selection must update it
    // without waiting for the hub.
    connect(m_commentList, &QListWidget::currentRowChanged, this, &AudienceWindow::greyKeys);
    connect(takeOff, &QPushButton::clicked, this, [this] {
        if (m_audienceHub)
            m_audienceHub->takeOffAir();
    });
    connect(clearButton, &QPushButton::clicked, this, [this] {
        if (m_audienceHub)
            m_audienceHub->clearComments();
    });
    return page;
}

void AudienceWindow::connectChats()
{
    if (!m_audienceHub)
        return;
    // With neither YouTube field filled, YouTube is left as it is.
    if (!m_youTubeKey->text().trimmed().isEmpty() || !m_youTubeVideo->text().trimmed().isEmpty())
        m_audienceHub->connectYouTubeVideo(m_youTubeKey->text(), m_youTubeVideo->text());
    // An empty channel lets Twitch go.
    m_audienceHub->connectTwitch(m_twitchChannel->text());
    // Tested after the hub calls, since letting Twitch go can change the status and overwrite this
    // message.
    if (m_youTubeKey->text().trimmed().isEmpty() && m_youTubeVideo->text().trimmed().isEmpty()
        && m_twitchChannel->text().trimmed().isEmpty())
        m_chatStatus->setText(tr("Nothing to connect: enter the YouTube API key and live video, or a Twitch channel."));
}

// Serves the button and a double-click alike. The row is passed on as the comment's index, and -1,
// meaning nothing selected, is left out.
void AudienceWindow::putCommentOnAir()
{
    const int row = m_commentList->currentRow();
    if (m_audienceHub && row >= 0)
        m_audienceHub->setAir(int(AirMode::Comment), row);
}

// Works out every greyed button afresh from the hubs and the selections, so it can be called after
// any change and in any order. Without a hub, the buttons that need it are greyed.
void AudienceWindow::greyKeys()
{
    const auto grey = [this](const char *name, bool can) {
        // The search covers the whole window, all tabs included, so an object name must be unique
        // in it. A name that isn't found is skipped silently.
        if (auto *key = findChild<QPushButton *>(QLatin1String(name)))
            key->setEnabled(can);
    };
    const bool hub = m_audienceHub != nullptr;
    const bool onAir = hub && m_audienceHub->airMode() != int(AirMode::Off);
    grey("commentAir", hub && m_commentList && m_commentList->currentRow() >= 0);
    grey("commentTakeOff", onAir);
    grey("pollTakeOff", onAir);
    grey("commentsClear", hub && m_commentList && m_commentList->count() > 0);
    // One answer with a vote is enough to allow zeroing; a poll with all answers at 0 keeps the
    // button grey.
    bool votes = false;
    for (int v : hub ? m_audienceHub->votes() : QList<int>())
        votes = votes || v > 0;
    grey("pollZero", votes);
    const int sources = m_dataHub ? int(m_dataHub->sources().size()) : 0;
    const int source = m_sourceList ? m_sourceList->currentRow() : -1;
    grey("sourceRefreshAll", sources > 0);
    // The row is compared with the hub's count and not just with zero, because the hub's list
    // changes before the visible one is refilled.
    for (const char *name : {"sourceRefreshNow", "sourceRowBack", "sourceRowOn"})
        grey(name, source >= 0 && source < sources);
}

// Rebuilds the whole list on each change and restores the operator's place by row number.
void AudienceWindow::fillComments()
{
    const int row = m_commentList->currentRow();
    // Read before the list is cleared. With ten rows, a selection on row 4 is kept, while no
    // selection or one on row 9, the last, means the operator is following the chat and the view
    // scrolls to the end.
    const bool follow = row < 0 || row >= m_commentList->count() - 1;
    m_commentList->clear();
    if (m_audienceHub) {
        // Row i is comment i of the hub: "Comment on air" puts that index on air.
        for (const AudienceComment &c : m_audienceHub->comments()) {
            // All four texts go in with a single arg() call. With chained calls, a viewer who
            // typed %4 in a comment or name would have it replaced by the next text.
            auto *item = new QListWidgetItem(QStringLiteral("%1  %2 (%3): %4")
                                                 .arg(c.time.toString(QStringLiteral("HH:mm")), c.author,
                                                      AudienceHub::platformName(c.platform), c.text));
            if (c.shown)
                item->setForeground(kShownComment);
            m_commentList->addItem(item);
        }
    }
    if (follow)
        m_commentList->scrollToBottom();
    else
        m_commentList->setCurrentRow(std::min(row, m_commentList->count() - 1));
    greyKeys();
}

// Brings the status line, the page box and the page address into line with the hub. It runs on the
// hub's signal and directly after the page is started or stopped from this window.
void AudienceWindow::fillStatus()
{
    if (!m_audienceHub)
        return;
    // YouTube is platform 1, Twitch 2.
    QStringList parts;
    // An empty status means there is nothing to report, so that platform is left out of the line.
    const QString youTube = m_audienceHub->statusText(1);
    const QString twitch = m_audienceHub->statusText(2);
    if (!youTube.isEmpty())
        parts << QStringLiteral("YouTube: ") + youTube;
    if (!twitch.isEmpty())
        parts << QStringLiteral("Twitch: ") + twitch;
    if (const QString page = m_audienceHub->pageStatus(); !page.isEmpty())
        parts << page;
    // Replaces the whole label, so one-off messages from connectChats and the disconnect button
    // last only until the next status change.
    m_chatStatus->setText(parts.isEmpty() ? tr("No chat connected.") : parts.join(QStringLiteral("   \u00b7   ")));
    const bool running = m_audienceHub->isPageRunning();
    {
        // Without the blocker, setChecked would emit toggled, and merely showing the state would
        // start or stop the page.
        const QSignalBlocker blocker(m_pageBox);
        m_pageBox->setChecked(running);
    }
    m_pageAddress->setText(running ? m_audienceHub->pageAddress() : tr("off"));
    greyKeys();
}

// --- Poll -------------------------------------------------------------------

QWidget *AudienceWindow::buildPollTab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);

    auto *grid = new QGridLayout;
    m_question = new QLineEdit;
    m_question->setObjectName(QStringLiteral("pollQuestion"));
    // Question and answers are taken from the hub once, when the tab is built. fillPoll leaves
    // these fields alone, so votes coming in can't overwrite what the operator is typing.
    const QStringList options = m_audienceHub ? m_audienceHub->options() : QStringList();
    if (m_audienceHub)
        m_question->setText(m_audienceHub->question());
    grid->addWidget(new QLabel(tr("Question")), 0, 0);
    grid->addWidget(m_question, 0, 1, 1, 2);
    // The object names count from 1, like the numbers viewers type, while the arrays count from 0:
    // pollAnswer1 is m_answers[0]. The first two fields are the ones a poll can't do without.
    for (int i = 0; i < kAnswers; ++i) {
        auto *answer = new QLineEdit;
        answer->setObjectName(QStringLiteral("pollAnswer%1").arg(i + 1));
        answer->setPlaceholderText(i < 2 ? tr("Answer") : tr("Answer (may stay empty)"));
        if (i < options.size())
            answer->setText(options.at(i));
        auto *bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("pollBar%1").arg(i + 1));
        bar->setRange(0, 100);
        bar->setFormat(QStringLiteral("%p %"));
        grid->addWidget(new QLabel(QString::number(i + 1)), i + 1, 0);
        grid->addWidget(answer, i + 1, 1);
        grid->addWidget(bar, i + 1, 2);
        m_answers[size_t(i)] = answer;
        m_bars[size_t(i)] = bar;
    }
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);

    layout->addWidget(
        makeHintLabel(tr("Viewers vote on the audience page (one vote each), or by typing the number of the answer "
                         "in the YouTube or Twitch chat: 1, !1 or #1. The poll on air shows the votes as they come, "
                         "with the code of the page while it is open.")));
    m_pollResult = new QLabel;
    m_pollResult->setObjectName(QStringLiteral("pollResult"));
    layout->addWidget(m_pollResult);

    auto *row = new QHBoxLayout;
    auto *openButton = new QPushButton(tr("Open the poll"));
    openButton->setObjectName(QStringLiteral("pollOpen"));
    auto *closeButton = new QPushButton(tr("Close"));
    closeButton->setObjectName(QStringLiteral("pollClose"));
    auto *zeroButton = new QPushButton(tr("Zero the votes"));
    // greyKeys enables this button by name while at least one answer has votes.
    zeroButton->setObjectName(QStringLiteral("pollZero"));
    m_pollAir = new QPushButton(tr("Poll on air"));
    m_pollAir->setObjectName(QStringLiteral("pollAir"));
    auto *takeOff = new QPushButton(tr("Take off air"));
    takeOff->setObjectName(QStringLiteral("pollTakeOff"));
    row->addWidget(openButton);
    row->addWidget(closeButton);
    row->addWidget(zeroButton);
    row->addStretch();
    row->addWidget(m_pollAir);
    row->addWidget(takeOff);
    layout->addLayout(row);
    layout->addStretch();

    connect(openButton, &QPushButton::clicked, this, &AudienceWindow::openPoll);
    connect(closeButton, &QPushButton::clicked, this, [this] {
        if (m_audienceHub)
            m_audienceHub->closePoll();
    });
    connect(zeroButton, &QPushButton::clicked, this, [this] {
        if (m_audienceHub)
            m_audienceHub->resetVotes();
    });
    connect(m_pollAir, &QPushButton::clicked, this, [this] {
        // The poll as a whole goes on air, so there is no comment index to give.
        if (m_audienceHub)
            m_audienceHub->setAir(int(AirMode::Poll), -1);
    });
    connect(takeOff, &QPushButton::clicked, this, [this] {
        if (m_audienceHub)
            m_audienceHub->takeOffAir();
    });
    return page;
}

void AudienceWindow::openPoll()
{
    if (!m_audienceHub)
        return;
    // As typed: the hub trims, skips the empty ones and keeps six.
    QStringList answers;
    for (QLineEdit *answer : m_answers)
        answers << answer->text();
    m_audienceHub->openPoll(m_question->text(), answers);
    // The hub's state after the call tells whether the poll was accepted. The message comes last
    // because a pollChanged signal makes fillPoll write to the same label.
    if (!m_audienceHub->pollOpen())
        m_pollResult->setText(tr("A poll needs a question and at least two answers."));
}

// Redraws the bars, the total and the on-air button. It is also connected to airChanged, since the
// button's colour depends on what is on air and not on the votes.
void AudienceWindow::fillPoll()
{
    if (!m_audienceHub)
        return;
    const QList<int> votes = m_audienceHub->votes();
    const int options = int(m_audienceHub->options().size());
    int total = 0;
    for (int v : votes)
        total += v;
    for (int i = 0; i < kAnswers; ++i) {
        // There may be fewer votes than bars; the spare bars count as 0.
        const int v = i < votes.size() ? votes.at(i) : 0;
        // Each share is rounded by itself: votes of 2 and 1 give 67 and 33, but 1, 1 and 1 give 33
        // each, 99 in all. With no votes the division is skipped.
        const int p = total == 0 ? 0 : int(std::lround(v * 100.0 / total));
        QProgressBar *bar = m_bars[size_t(i)];
        bar->setValue(p);
        // Shows share and count, for example "67 % · 2". QProgressBar replaces only its own codes
        // such as %p, so the single percent sign stays. Bars beyond the last answer get an empty
        // text.
        bar->setFormat(i < options ? tr("%1 % \u00b7 %2").arg(p).arg(v) : QString());
    }
    // The total is passed as the count for %n, so a translation can choose the right plural form.
    m_pollResult->setText(m_audienceHub->pollOpen() ? tr("Open: %n vote(s)", nullptr, total)
                                                    : tr("Closed: %n vote(s)", nullptr, total));
    m_pollAir->setStyleSheet(m_audienceHub->airMode() == int(AirMode::Poll) ? kOnAirStyle : QString());
    greyKeys();
}

// --- Live data --------------------------------------------------------------

QWidget *AudienceWindow::buildLiveDataTab()
{
    auto *page = new QWidget;
    auto *layout = new QHBoxLayout(page);

    auto *left = new QVBoxLayout;
    m_sourceList = new QListWidget;
    m_sourceList->setObjectName(QStringLiteral("sourceList"));
    m_sourceList->setMinimumWidth(300);
    left->addWidget(m_sourceList, 1);
    auto *listButtons = new QHBoxLayout;
    auto *addButton = new QPushButton(tr("Add"));
    addButton->setObjectName(QStringLiteral("sourceAdd"));
    auto *removeButton = new QPushButton(tr("Remove"));
    removeButton->setObjectName(QStringLiteral("sourceRemove"));
    auto *refreshAll = new QPushButton(tr("Refresh all"));
    refreshAll->setObjectName(QStringLiteral("sourceRefreshAll"));
    listButtons->addWidget(addButton);
    listButtons->addWidget(removeButton);
    listButtons->addWidget(refreshAll);
    left->addLayout(listButtons);
    layout->addLayout(left);

    auto *right = new QVBoxLayout;
    auto *form = new QFormLayout;
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("sourceName"));
    m_name->setToolTip(tr("One word: the fields are written {Name.Field}"));
    form->addRow(tr("Name"), m_name);
    m_kind = new QComboBox;
    m_kind->setObjectName(QStringLiteral("sourceKind"));
    // Kinds are numbered from 0 without gaps, and the first empty name ends the list. Index and
    // kind are therefore the same number, which loadSourceForm and saveSourceForm rely on; sorting
    // or filtering the box would break both.
    for (int kind = 0; !dataKindName(kind).isEmpty(); ++kind)
        m_kind->addItem(dataKindName(kind));
    form->addRow(tr("Kind"), m_kind);
    m_address = new QLineEdit;
    m_address->setObjectName(QStringLiteral("sourceAddress"));
    m_address->setPlaceholderText(tr("https://\u2026 or a file on this computer"));
    // Kept as a member, like the place label below, so that loadSourceForm can hide it together
    // with its field.
    m_addressLabel = new QLabel(tr("Address"));
    form->addRow(m_addressLabel, m_address);
    m_refresh = new QSpinBox;
    m_refresh->setObjectName(QStringLiteral("sourceRefresh"));
    // The box limits what it is given, so a stored interval outside the range is shown at the
    // nearest end and saved that way with the next edit. The upper end is one day.
    m_refresh->setRange(DataHub::kFloorSeconds, 86400);
    m_refresh->setSuffix(tr(" s"));
    form->addRow(tr("Refresh every"), m_refresh);
    // Holds city, latitude and longitude in one widget, so one call enables or hides all three.
    m_placeRow = new QWidget;
    m_placeRow->setObjectName(QStringLiteral("sourcePlace"));
    auto *place = new QHBoxLayout(m_placeRow);
    place->setContentsMargins(0, 0, 0, 0);
    m_city = new QLineEdit;
    m_city->setObjectName(QStringLiteral("sourceCity"));
    m_city->setPlaceholderText(tr("City, for example Yerevan or Gyumri"));
    m_lat = new QDoubleSpinBox;
    m_lat->setObjectName(QStringLiteral("sourceLat"));
    m_lat->setRange(-90, 90);
    // setValue rounds to the four decimals shown, so 40.18125 can't come back unchanged from the
    // form. The fourth decimal is about 11 metres of latitude.
    m_lat->setDecimals(4);
    m_lon = new QDoubleSpinBox;
    m_lon->setObjectName(QStringLiteral("sourceLon"));
    m_lon->setRange(-180, 180);
    m_lon->setDecimals(4);
    place->addWidget(m_city, 1);
    place->addWidget(m_lat);
    place->addWidget(m_lon);
    m_placeLabel = new QLabel(tr("Place"));
    form->addRow(m_placeLabel, m_placeRow);
    auto *checks = new QHBoxLayout;
    m_on = new QCheckBox(tr("On"));
    m_on->setObjectName(QStringLiteral("sourceOn"));
    m_ticker = new QCheckBox(tr("Headlines to the ticker"));
    m_ticker->setObjectName(QStringLiteral("sourceTicker"));
    checks->addWidget(m_on);
    checks->addWidget(m_ticker);
    checks->addStretch();
    form->addRow(checks);
    right->addLayout(form);

    m_help = makeHintLabel(QString());
    m_help->setObjectName(QStringLiteral("sourceHelp"));
    right->addWidget(m_help);
    m_mapping = new QPlainTextEdit;
    m_mapping->setObjectName(QStringLiteral("sourceMapping"));
    m_mapping->setMaximumHeight(120);
    right->addWidget(m_mapping);

    auto *fetchRow = new QHBoxLayout;
    auto *refreshNow = new QPushButton(tr("Refresh now"));
    refreshNow->setObjectName(QStringLiteral("sourceRefreshNow"));
    auto *rowBack = new QPushButton(tr("\u25c0 Row / story"));
    rowBack->setObjectName(QStringLiteral("sourceRowBack"));
    auto *rowOn = new QPushButton(tr("Row / story \u25b6"));
    rowOn->setObjectName(QStringLiteral("sourceRowOn"));
    m_sourceStatus = new QLabel;
    m_sourceStatus->setObjectName(QStringLiteral("sourceStatus"));
    m_sourceStatus->setWordWrap(true);
    fetchRow->addWidget(refreshNow);
    fetchRow->addWidget(rowBack);
    fetchRow->addWidget(rowOn);
    fetchRow->addWidget(m_sourceStatus, 1);
    right->addLayout(fetchRow);

    m_values = new QTableWidget(0, 2);
    m_values->setObjectName(QStringLiteral("sourceValues"));
    m_values->setHorizontalHeaderLabels({tr("Field for the CG and widgets"), tr("Value now")});
    m_values->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_values->horizontalHeader()->setStretchLastSection(true);
    m_values->verticalHeader()->hide();
    // Read-only, which leaves the double-click free for copying the field's name.
    m_values->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_values->setToolTip(tr("Double-click a field to copy it, then paste it into a CG text"));
    right->addWidget(m_values, 1);
    layout->addLayout(right, 1);

    connect(addButton, &QPushButton::clicked, this, &AudienceWindow::addSource);
    connect(removeButton, &QPushButton::clicked, this, &AudienceWindow::removeSource);
    connect(refreshAll, &QPushButton::clicked, this, [this] {
        if (m_dataHub)
            m_dataHub->refreshAll();
    });
    connect(m_sourceList, &QListWidget::currentRowChanged, this, &AudienceWindow::loadSourceForm);
    connect(m_sourceList, &QListWidget::currentRowChanged, this, &AudienceWindow::greyKeys);
    // Text fields are stored when Enter is pressed or the field is left. Storing at each key would
    // give the source every half-typed name in turn, and its fields are addressed by that name.
    connect(m_name, &QLineEdit::editingFinished, this, &AudienceWindow::saveSourceForm);
    connect(m_address, &QLineEdit::editingFinished, this, &AudienceWindow::saveSourceForm);
    // This signal and those of the spin boxes, check boxes and mapping also fire when the program
    // sets a value. saveSourceForm therefore relies on m_loadingForm to tell filling from editing.
    connect(m_kind, &QComboBox::currentIndexChanged, this, &AudienceWindow::saveSourceForm);
    connect(m_refresh, &QSpinBox::valueChanged, this, &AudienceWindow::saveSourceForm);
    connect(m_lat, &QDoubleSpinBox::valueChanged, this, &AudienceWindow::saveSourceForm);
    connect(m_lon, &QDoubleSpinBox::valueChanged, this, &AudienceWindow::saveSourceForm);
    connect(m_on, &QCheckBox::toggled, this, &AudienceWindow::saveSourceForm);
    connect(m_ticker, &QCheckBox::toggled, this, &AudienceWindow::saveSourceForm);
    // QPlainTextEdit has no signal for finished editing, so the mapping is stored at every change.
    connect(m_mapping, &QPlainTextEdit::textChanged, this, &AudienceWindow::saveSourceForm);
    // The city itself isn't stored; it only serves to find the two coordinates.
    connect(m_city, &QLineEdit::editingFinished, this, &AudienceWindow::lookUpPlace);
    connect(refreshNow, &QPushButton::clicked, this, [this] {
        // The row goes to the hub as it is. greyKeys disables this button and the two row buttons
        // while no source is selected.
        if (m_dataHub)
            m_dataHub->refresh(m_sourceList->currentRow());
    });
    connect(rowBack, &QPushButton::clicked, this, [this] {
        if (m_dataHub)
            m_dataHub->stepRow(m_sourceList->currentRow(), -1);
    });
    connect(rowOn, &QPushButton::clicked, this, [this] {
        if (m_dataHub)
            m_dataHub->stepRow(m_sourceList->currentRow(), 1);
    });
    connect(m_values, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { copyField(row); });
    return page;
}

// Needs a data hub and an index within its list; the callers check both.
QString AudienceWindow::sourceRowText(int index) const
{
    const DataSource &s = m_dataHub->sources().at(index);
    return s.name + kRowSeparator + dataKindName(s.kind);
}

// Rebuilds the list and keeps the selection near its old place. After the last of three sources is
// removed, row 2 becomes min(2, 1) = 1, and with no earlier selection the first row is chosen.
void AudienceWindow::fillSourceList()
{
    const int row = m_sourceList->currentRow();
    {
        // Silences the list while it is half filled; otherwise clearing it could load the form for
        // rows that are about to change.
        const QSignalBlocker blocker(m_sourceList);
        m_sourceList->clear();
        const int count = m_dataHub ? int(m_dataHub->sources().size()) : 0;
        for (int i = 0; i < count; ++i)
            m_sourceList->addItem(sourceRowText(i));
    }
    if (m_sourceList->count() > 0)
        m_sourceList->setCurrentRow(std::min(std::max(row, 0), m_sourceList->count() - 1));
    // Called directly as well, because an empty list selects nothing and sends no signal. The form
    // must still be disabled and the values cleared then.
    loadSourceForm(m_sourceList->currentRow());
    greyKeys();
}

// Shows the source at this index. An index outside the list, such as -1 for no selection, disables
// the fields and lets fillValues empty the table.
void AudienceWindow::loadSourceForm(int index)
{
    const bool valid = m_dataHub && index >= 0 && index < m_dataHub->sources().size();
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_name, m_kind, m_address, m_refresh, m_mapping, m_placeRow, m_on, m_ticker})
        w->setEnabled(valid);
    if (valid) {
        // Each field filled would otherwise store the half-filled form.
        m_loadingForm = true;
        const DataSource &s = m_dataHub->sources().at(index);
        m_name->setText(s.name);
        m_kind->setCurrentIndex(s.kind);
        m_address->setText(s.address);
        m_refresh->setValue(s.refresh);
        m_mapping->setPlainText(s.mapping);
        m_lat->setValue(s.lat);
        m_lon->setValue(s.lon);
        // A source stores only coordinates, so the city typed for the previous source must not
        // remain beside this one's.
        m_city->clear();
        m_on->setChecked(s.on);
        m_ticker->setChecked(s.ticker);

        // The visible rows follow the kind, which is why saveSourceForm loads the form again when
        // the kind changes.
        const KindForm &f = kindForm(s.kind);
        m_addressLabel->setVisible(f.address);
        m_address->setVisible(f.address);
        m_placeLabel->setVisible(f.place);
        m_placeRow->setVisible(f.place);
        m_mapping->setVisible(f.mapping);
        m_ticker->setVisible(f.ticker);
        // A kind's own help comes first, then the hint for its mapping. Table and Weather have
        // help of their own, Json and Sports get the hint, and News and Rundown show nothing.
        const QString help = f.help ? trWindow(f.help) : f.mapping ? dataMappingHint(s.kind) : QString();
        m_help->setText(help);
        m_help->setVisible(!help.isEmpty());
        m_loadingForm = false;
    }
    fillValues();
}

// Writes the whole form into the selected source, whichever field changed. The form must therefore
// always show the selected row, or one source would receive another's values.
void AudienceWindow::saveSourceForm()
{
    const int row = m_sourceList->currentRow();
    if (m_loadingForm || !m_dataHub || row < 0 || row >= m_dataHub->sources().size())
        return;
    // A reference into the hub's list, used again after save(). Nothing in between may add or
    // remove a source, since that could leave it dangling.
    DataSource &s = m_dataHub->sources()[row];
    const int oldKind = s.kind;
    // Values are addressed as {Name.Field}: no spaces, braces or dots in a name.
    static const QRegularExpression notInName(QStringLiteral("[\\s{}.]"));
    // "My News.1" becomes "MyNews1". If nothing is left, the source keeps its old name, as its
    // fields couldn't be addressed without one.
    const QString name = m_name->text().trimmed().remove(notInName);
    if (!name.isEmpty())
        s.name = name;
    s.kind = m_kind->currentIndex();
    s.address = m_address->text().trimmed();
    s.refresh = m_refresh->value();
    s.mapping = m_mapping->toPlainText();
    s.lat = m_lat->value();
    s.lon = m_lon->value();
    s.on = m_on->isChecked();
    s.ticker = m_ticker->isChecked();
    m_dataHub->save();
    if (QListWidgetItem *item = m_sourceList->item(row))
        item->setText(sourceRowText(row));
    // Another kind shows other fields and help. This doesn't recurse, because the save calls
    // triggered by loading return at m_loadingForm.
    if (s.kind != oldKind)
        loadSourceForm(row);
}

// Turns the typed place into coordinates. Text that parsePlace doesn't accept leaves the source as
// it was.
void AudienceWindow::lookUpPlace()
{
    double lat = 0;
    double lon = 0;
    if (!parsePlace(m_city->text(), lat, lon))
        return;
    // Each setValue would otherwise save by itself, the first time with the new latitude beside
    // the old longitude. With the flag set, the pair is stored once, by the call at the end.
    m_loadingForm = true;
    m_lat->setValue(lat);
    m_lon->setValue(lon);
    m_loadingForm = false;
    saveSourceForm();
}

void AudienceWindow::addSource()
{
    if (!m_dataHub)
        return;
    DataSource s;
    // With two sources the new one is called Source3. Spaces are removed because a translation may
    // contain them, and a name must be a single word.
    s.name = tr("Source%1").arg(m_dataHub->sources().size() + 1).remove(QLatin1Char(' '));
    // Fetched only once the operator turns it on.
    s.on = false;
    m_dataHub->sources().append(s);
    m_dataHub->save();
    fillSourceList();
    // fillSourceList keeps the earlier selection, so the new row is selected afterwards, which
    // loads it into the form.
    m_sourceList->setCurrentRow(m_sourceList->count() - 1);
}

void AudienceWindow::removeSource()
{
    const int row = m_sourceList->currentRow();
    if (!m_dataHub || row < 0 || row >= m_dataHub->sources().size())
        return;
    m_dataHub->sources().removeAt(row);
    m_dataHub->save();
    // The list is refilled before the signal goes out. onDataChanged then finds equal counts and
    // only has to renew the values and the row colours, which fillSourceList doesn't set.
    fillSourceList();
    // Every user of the values drops the source's fields.
    emit m_dataHub->changed();
}

// Runs whenever the hub reports new data. While the number of sources is unchanged, the form isn't
// loaded again, so a fetch that ends during typing doesn't wipe the edit.
void AudienceWindow::onDataChanged()
{
    if (!m_dataHub)
        return;
    const QList<DataSource> &sources = m_dataHub->sources();
    if (sources.size() != m_sourceList->count())
        fillSourceList();
    fillValues();
    for (int i = 0; i < m_sourceList->count() && i < sources.size(); ++i) {
        const DataSource &s = sources.at(i);
        QListWidgetItem *item = m_sourceList->item(i);
        item->setText(sourceRowText(i));
        // Failure comes before the on/off state, so a source that failed is red even when it is
        // off. Otherwise an active source has the normal text colour and one that is off is grey.
        item->setForeground(s.failed ? kFailedSource : s.on ? palette().color(QPalette::Text) : kSourceOff);
    }
}

// Shows the selected source's fields and state, or clears both when there is none. The colour is
// reset too, or an old failure would stay red.
void AudienceWindow::fillValues()
{
    const int row = m_sourceList->currentRow();
    if (!m_dataHub || row < 0 || row >= m_dataHub->sources().size()) {
        m_values->setRowCount(0);
        m_sourceStatus->clear();
        m_sourceStatus->setStyleSheet(QString());
        return;
    }
    const DataSource &s = m_dataHub->sources().at(row);
    // The pair \r\n is tried first, so a Windows line end gives one separator and not two.
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\r|\\n"));
    // Set before the items, because a table ignores an item placed outside its rows. The table
    // owns the items and deletes those that are replaced.
    m_values->setRowCount(int(s.values.size()));
    int r = 0;
    for (auto it = s.values.cbegin(); it != s.values.cend(); ++it, ++r) {
        // Written just as it must appear in a CG text, for example {Weather.Temperature}, so
        // copyField can copy the cell unchanged.
        m_values->setItem(r, 0, new QTableWidgetItem(QStringLiteral("{%1.%2}").arg(s.name, it.key())));
        // Works on a copy, since replace() changes the string in place and the hub's value must
        // keep its line breaks.
        m_values->setItem(r, 1, new QTableWidgetItem(QString(it.value()).replace(lineBreak, kRowSeparator)));
    }
    // A source's state may quote what its server answered.
    setOutsideText(m_sourceStatus, s.status);
    m_sourceStatus->setStyleSheet(s.failed ? kFailedStyle : QString());
}

// Copies the field's name from the first column whichever column was clicked. The notice shares
// the status label and lasts until fillValues next writes the source's state.
void AudienceWindow::copyField(int row)
{
    const QTableWidgetItem *item = m_values->item(row, 0);
    if (!item)
        return;
    QGuiApplication::clipboard()->setText(item->text());
    setOutsideText(m_sourceStatus, tr("Copied %1").arg(item->text()));
}

// --- Widgets ----------------------------------------------------------------

QWidget *AudienceWindow::buildWidgetsTab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(makeHintLabel(
        tr("Widgets are small web pages that show the live data, comments, poll and captions over the picture. Each "
           "is put into a scene as a see-through browser source. Add words after the address to change one: "
           "?accent=e53935 for the colour, ?source=News for the headlines of one source, ?lang=en for the captions, "
           "?text={Weather.Temperature}\u00b0 for the data widget.")));

    auto *grid = new QGridLayout;
    int row = 0;
    for (const WidgetInfo &w : kWidgets) {
        const QString id = QString::fromLatin1(w.id);
        const QString title = trWindow(w.title);
        // The label is rich text, so title and description are escaped; a < or & in a translation
        // would otherwise be read as markup.
        auto *label = new QLabel(QStringLiteral("<b>%1</b><br><span style='color:#9aa0aa'>%2</span>")
                                     .arg(title.toHtmlEscaped(), trWindow(w.description).toHtmlEscaped()));
        label->setTextFormat(Qt::RichText);
        auto *add = new QPushButton(tr("Add to the scene"));
        add->setObjectName(QStringLiteral("widgetAdd_%1").arg(id));
        auto *copy = new QPushButton(tr("Copy address"));
        copy->setObjectName(QStringLiteral("widgetCopy_%1").arg(id));
        grid->addWidget(label, row, 0);
        grid->addWidget(add, row, 1);
        grid->addWidget(copy, row, 2);
        // The strings are captured by value, because they belong to one turn of the loop while the
        // button lives as long as the window.
        connect(add, &QPushButton::clicked, this, [this, id, title] { addWidgetToScene(id, title); });
        connect(copy, &QPushButton::clicked, this, [this, id] { copyWidgetAddress(id); });
        ++row;
    }
    grid->setColumnStretch(0, 1);
    layout->addLayout(grid);

    layout->addWidget(makeHintLabel(tr("Your own widgets: put an HTML file into the widgets folder; it is served as "
                                       "http://127.0.0.1:8792/widgets/<file name>, and it reads everything live "
                                       "from /data.json.")));
    auto *folderRow = new QHBoxLayout;
    auto *folderButton = new QPushButton(tr("Open the widgets folder"));
    folderButton->setObjectName(QStringLiteral("widgetsFolder"));
    folderRow->addWidget(folderButton);
    folderRow->addStretch();
    layout->addLayout(folderRow);
    layout->addStretch();
    connect(folderButton, &QPushButton::clicked, this, &AudienceWindow::openWidgetsFolder);
    return page;
}

void AudienceWindow::addWidgetToScene(const QString &id, const QString &title)
{
    if (!m_audienceHub)
        return;
    // The widget loads from the page server, so it must listen.
    m_audienceHub->startAudiencePage();
    // Shows the page's state at once, so the page box and address match what this button has just
    // started.
    fillStatus();
    // A callback that may be unset; then the page is started but no source is added.
    if (addToScene)
        addToScene(title, m_audienceHub->widgetUrl(id));
}

// Starts the page as well, so that the copied address leads to a running server when it is pasted
// elsewhere.
void AudienceWindow::copyWidgetAddress(const QString &id)
{
    if (!m_audienceHub)
        return;
    m_audienceHub->startAudiencePage();
    fillStatus();
    QGuiApplication::clipboard()->setText(m_audienceHub->widgetUrl(id));
}

// Creates the folder on first use; mkpath also succeeds when it already exists. Without a hub the
// path is empty and nothing is opened.
void AudienceWindow::openWidgetsFolder()
{
    const QString folder = m_audienceHub ? m_audienceHub->widgetsFolder() : QString();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    openAddress(QUrl::fromLocalFile(folder), this);
}
