/*
 * Builds a tabbed dialog over a Newsroom model: the rundown with its story editor, readouts and
 * prompter controls, plus further pages such as the MOS link. Edits pass from the fields through
 * saveStory into the model, whose changed signal reaches modelChanged and leads to a short refresh
 * or a delayed refreshAll. The chooser m_shows holds which show is open, and m_openStoryId which
 * story. While m_filling is set, code is filling the fields and their signals must not count as a
 * person's edits. takeStory puts a story on air and starts the clock that holdStory shifts and
 * stopStory clears.
 */
#include "studio/newsroom/newsroomwindow.h"

#include "common/flowlayout.h"
#include "common/headertitles.h"
#include "common/outsidetext.h"
#include "studio/newsroom/mosserver.h"
#include "studio/newsroom/prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <type_traits>

namespace {

// %1 is the colour. makeReadout fills it in once, and refreshReadouts fills it in again when the
// over / under value changes colour, so the font stays the same in both.
const QString kReadoutValueStyle =
    QStringLiteral("color: %1; font-family: Consolas, 'Cascadia Mono', monospace; font-size: 20px; font-weight: bold;");
const QColor kNotCounted(120, 120, 126);
const QColor kOnAirBackground(120, 14, 22);
const QColor kBreakingType(255, 90, 100);
// Stands in a readout that has no value, as with no show open or no story on air.
const QString kUnset = QStringLiteral("--:--");

// A floated or killed story keeps its row in the rundown but gets no number, start or back time.
// nextCounted steps over it and sendVideosToPlayout leaves its video out.
bool counted(const News::Story &s)
{
    return !s.floated && s.status != QLatin1String("killed");
}

// Gives -1 when nothing is on air or the id is not in the show. The empty check keeps a story with
// an empty id from matching an empty current. The loop does not stop at a match, so the last of
// several equal ids would win.
int indexOfCurrent(const News::Rundown &show)
{
    int found = -1;
    for (int i = 0; i < show.stories.size(); ++i)
        if (!show.current.isEmpty() && show.stories[i].id == show.current)
            found = i;
    return found;
}

// The counted story a step of `step` from the one on air reaches, or -1.
int nextCounted(const News::Rundown &show, int step)
{
    // With nothing on air the index is -1, so a step of 1 begins at the first story, while a step
    // of -1 begins at -2 and finds nothing. With story 2 on air and story 3 floated, a step of 1
    // tries 3, then gives 4. The step must not be 0, or c would never leave an uncounted story.
    for (int c = indexOfCurrent(show) + step; c >= 0 && c < show.stories.size(); c += step)
        if (counted(show.stories[c]))
            return c;
    return -1;
}

} // namespace

// The newsroom, the MOS server and the prompter may each be null; the methods that use them check
// first. The prompter comes as a plain QObject, and m_prompter is null if that object is not a
// Prompter.
NewsroomWindow::NewsroomWindow(Newsroom *newsroom, MosServer *mos, QObject *prompter, QWidget *parent)
    : QDialog(parent),
      m_newsroom(newsroom),
      m_mos(mos),
      m_prompterObject(prompter),
      m_prompter(qobject_cast<Prompter *>(prompter))
{
    setObjectName(QStringLiteral("newsroomwindow"));
    setWindowTitle(tr("Newsroom"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1480, 900);
    // The order of the tabs is fixed by the page constants that refreshAll compares with the
    // current index. A page put in or moved here needs the same change there, or the wrong page is
    // refreshed.
    m_pages = new QTabWidget(this);
    m_pages->addTab(buildRundownTab(), tr("Rundown"));
    m_pages->addTab(buildAssignmentsPage(), tr("Assignments"));
    m_pages->addTab(buildHeadlinesPage(), tr("Headlines"));
    m_pages->addTab(buildGraphicsPage(), tr("Graphics"));
    m_pages->addTab(buildArchivePage(), tr("Video archive"));
    m_pages->addTab(buildStaffPage(), tr("Staff"));
    m_pages->addTab(buildEarlierShowsPage(), tr("Earlier shows"));
    m_pages->addTab(buildMosPage(), tr("MOS link"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_pages);

    // Single shot, and started again by modelChanged at each outside change, so a burst of changes
    // ends in one full refresh after kRefreshMs without a new one.
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(kRefreshMs);
    connect(m_refreshTimer, &QTimer::timeout, this, &NewsroomWindow::refreshAll);
    if (m_newsroom)
        connect(m_newsroom, &Newsroom::changed, this, &NewsroomWindow::modelChanged);
    if (m_mos)
        connect(m_mos, &MosServer::activity, this, &NewsroomWindow::refreshMosLink);
    // Connected only after the pages are added: the first addTab already changes the current page,
    // and refreshAll would then run on widgets that do not exist yet.
    connect(m_pages, &QTabWidget::currentChanged, this, &NewsroomWindow::refreshAll);
    if (m_prompter)
        connect(m_prompter, &Prompter::stateChanged, this, &NewsroomWindow::syncPrompterControls);
    // The time left of the story on air changes without any change in the model, so the readouts
    // need a clock of their own.
    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(kClockMs);
    connect(m_clockTimer, &QTimer::timeout, this, &NewsroomWindow::refreshReadouts);
    m_clockTimer->start();
    refreshAll();
}

NewsroomWindow::~NewsroomWindow() = default;

// Returns the object as it was handed in, even where the cast to Prompter gave null.
QObject *NewsroomWindow::prompter() const
{
    return m_prompterObject;
}

// The one clock for the on-air and pause times. m_onAirSince and m_pausedSince are subtracted from
// each other and from this, so they must all be taken here and not partly from the system time.
qint64 NewsroomWindow::now() const
{
    return m_newsroom ? m_newsroom->nowMs() : QDateTime::currentMSecsSinceEpoch();
}

// Hours appear only from 3600 seconds on: 75 gives 1:15 and 3725 gives 1:02:05. The sign is put in
// front at the end, because -45 has 0 whole minutes and would lose it otherwise: it gives -0:45.
QString NewsroomWindow::formatDuration(int seconds)
{
    const int a = std::abs(seconds);
    const QString text = a < 3600 ? QStringLiteral("%1:%2").arg(a / 60).arg(a % 60, 2, 10, QLatin1Char('0'))
                                  : QStringLiteral("%1:%2:%3")
                                        .arg(a / 3600)
                                        .arg(a / 60 % 60, 2, 10, QLatin1Char('0'))
                                        .arg(a % 60, 2, 10, QLatin1Char('0'));
    return seconds < 0 ? QLatin1Char('-') + text : text;
}

// A status word not named here, a draft among them, gets the light grey at the end. Killed has the
// same grey as the rows that do not count.
QColor NewsroomWindow::statusColor(const QString &status)
{
    if (status == QLatin1String("approved"))
        return {40, 200, 100};
    if (status == QLatin1String("edited"))
        return {110, 180, 255};
    if (status == QLatin1String("ready"))
        return {245, 166, 35};
    if (status == QLatin1String("killed"))
        return {120, 120, 126};
    return {180, 180, 186};
}

// The table has no parent yet; the caller must give it one or put it in a layout, which then owns
// it. Cells cannot be edited in place, so changes to a story go through the editor beside it.
TypingTable *NewsroomWindow::makeTable(const QStringList &headers)
{
    auto *t = new TypingTable(0, int(headers.size()));
    t->setHorizontalHeaderLabels(headers);
    t->verticalHeader()->hide();
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->horizontalHeader()->setHighlightSections(false);
    t->verticalHeader()->setDefaultSectionSize(26);
    keepHeaderTitlesWhole(t->horizontalHeader());
    return t;
}

// In a QDialog a push button is auto-default unless told otherwise, and Enter in a line edit such
// as the slug would then press one of them. Like makeTable, this leaves the parent to the caller's
// layout.
QPushButton *NewsroomWindow::makeButton(const QString &text, const QString &tip)
{
    auto *b = new QPushButton(text);
    b->setAutoDefault(false);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

// Hands the value label back through `value`, which must not be null; the frame owns the label.
// The style names the frame's object name because QLabel is a QFrame too, and a plain QFrame rule
// would draw the border around both labels as well.
QFrame *NewsroomWindow::makeReadout(const QString &caption, const QString &color, QWidget *parent, QLabel **value)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("newsReadout"));
    frame->setStyleSheet(
        QStringLiteral("QFrame#newsReadout { background: #050506; border: 1px solid #0a0a0c; border-radius: 3px; }"));
    auto *v = new QVBoxLayout(frame);
    v->setContentsMargins(10, 4, 10, 4);
    v->setSpacing(0);
    *value = new QLabel(kUnset, frame);
    (*value)->setStyleSheet(kReadoutValueStyle.arg(color));
    auto *label = new QLabel(caption.toUpper(), frame);
    label->setStyleSheet(QStringLiteral("color: #8c8c92; font-size: 10px; letter-spacing: 1px;"));
    v->addWidget(*value);
    v->addWidget(label);
    return frame;
}

QWidget *NewsroomWindow::buildMosPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("mosPage"));
    auto *v = new QVBoxLayout(page);
    auto *explain = new QLabel(
        tr("The studio works as a MOS device: in the newsroom system (ENPS, iNEWS, Octopus or another one that speaks "
           "MOS 2.8) add this computer's address with this MOS ID and ports. Its running orders then appear among the "
           "rundowns here and change by themselves."),
        page);
    explain->setWordWrap(true);
    v->addWidget(explain);
    auto *form = new QFormLayout;
    m_mosOn = new QCheckBox(tr("Take running orders from a newsroom system (MOS)"), page);
    m_mosOn->setObjectName(QStringLiteral("mosOn"));
    // The check box takes effect at once, along with whatever stands in the other fields, while a
    // change in those fields waits for Apply. The guard is for refreshMosLink, which sets the box
    // by code.
    connect(m_mosOn, &QCheckBox::toggled, this, [this] {
        if (!m_filling)
            applyMosSettings();
    });
    form->addRow(m_mosOn);
    m_mosId = new QLineEdit(page);
    m_mosId->setObjectName(QStringLiteral("mosId"));
    m_mosId->setPlaceholderText(QString::fromLatin1(MosServer::kDefaultMosId));
    m_mosPort = new QSpinBox(page);
    m_mosPort->setObjectName(QStringLiteral("mosPort"));
    // The link uses this port and the one above it, as the state line shows, so the upper limit
    // leaves room for the second: 65000 means 65000 and 65001.
    m_mosPort->setRange(1024, 65000);
    m_mosSystems = new QLineEdit(page);
    m_mosSystems->setObjectName(QStringLiteral("mosSystems"));
    m_mosSystems->setPlaceholderText(tr("Any computer of this private network"));
    m_mosSystems->setToolTip(tr("The addresses (or networks such as 10.1.2.0/24) of the newsroom systems whose "
                                "running orders are taken, separated by commas. Others are refused and named in "
                                "the log."));
    if (m_newsroom) {
        m_mosId->setText(m_newsroom->mosId());
        m_mosPort->setValue(m_newsroom->mosPort());
        m_mosSystems->setText(m_newsroom->mosSystems().join(QStringLiteral(", ")));
    }
    form->addRow(tr("MOS ID of this studio"), m_mosId);
    form->addRow(tr("Lower port"), m_mosPort);
    form->addRow(tr("Newsroom systems"), m_mosSystems);
    QPushButton *apply = makeButton(tr("Apply"));
    apply->setObjectName(QStringLiteral("mosApply"));
    connect(apply, &QPushButton::clicked, this, &NewsroomWindow::applyMosSettings);
    form->addRow(apply);
    v->addLayout(form);
    m_mosState = new QLabel(page);
    m_mosState->setObjectName(QStringLiteral("mosState"));
    m_mosState->setWordWrap(true);
    v->addWidget(m_mosState);
    m_mosLog = makeTable({tr("Time"), tr("From"), tr("Message"), tr("What")});
    m_mosLog->setObjectName(QStringLiteral("mosLog"));
    m_mosLog->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    v->addWidget(m_mosLog, 1);
    return page;
}

// Writes the fields to the model first and then starts or stops the link from the model's values.
// If the ports do not open, the setting stays on, and refreshMosLink shows that in red instead of
// \"Off.\"
void NewsroomWindow::applyMosSettings()
{
    if (!m_newsroom || !m_mos)
        return;
    m_newsroom->setMosOn(m_mosOn->isChecked());
    m_newsroom->setMosId(m_mosId->text().trimmed());
    m_newsroom->setMosPort(m_mosPort->value());
    // Parts that are empty after trimming are dropped, so \"a, ,b\" gives a and b, and an empty
    // field gives an empty list and not a list with one empty name.
    QStringList systems;
    for (const QString &part : m_mosSystems->text().split(QLatin1Char(',')))
        if (!part.trimmed().isEmpty())
            systems.append(part.trimmed());
    m_newsroom->setMosSystems(systems);
    m_newsroom->touch();
    if (m_newsroom->mosOn()) {
        QString why;
        if (!m_mos->start(m_newsroom->mosId(), m_newsroom->mosPort(), &why))
            QMessageBox::warning(this, tr("MOS link"), tr("The ports could not be opened: %1").arg(why));
    } else {
        m_mos->stop();
    }
    refreshMosLink();
}

// Runs at each activity of the server as well as after Apply. It fills only the check box, the
// state line and the log; the ID, port and systems fields are left alone, so words being typed
// there are not lost.
void NewsroomWindow::refreshMosLink()
{
    if (!m_newsroom || !m_mos)
        return;
    // Without the flag, setChecked would fire toggled, which calls applyMosSettings, which ends by
    // calling this method again.
    m_filling = true;
    m_mosOn->setChecked(m_newsroom->mosOn());
    m_filling = false;
    if (m_mos->isListening()) {
        // The names go into the text below in one arg call with two values, which replaces both
        // markers in a single pass. A % sign in a MOS ID or a peer's name is therefore not taken
        // for a marker.
        const QStringList peers = m_mos->peers();
        // The newsroom systems name themselves.
        setOutsideText(m_mosState,
                       tr("Listening on ports %1 and %2 as %3. Connected: %4")
                           .arg(m_mos->port())
                           .arg(m_mos->port() + 1)
                           .arg(m_mos->mosId(), peers.isEmpty() ? tr("nobody yet") : peers.join(QStringLiteral(", "))));
        m_mosState->setStyleSheet(QStringLiteral("color: #28c864;"));
    } else if (m_newsroom->mosOn()) {
        m_mosState->setText(tr("Not listening: the ports could not be opened."));
        m_mosState->setStyleSheet(QStringLiteral("color: #ff5a64;"));
    } else {
        m_mosState->setText(tr("Off."));
        m_mosState->setStyleSheet(QStringLiteral("color: #8c8c92;"));
    }
    const QList<MosServer::LogEntry> &log = m_mos->log();
    m_mosLog->setRowCount(int(log.size()));
    for (int row = 0; row < log.size(); ++row) {
        const MosServer::LogEntry &e = log[row];
        const QStringList texts = {QDateTime::fromMSecsSinceEpoch(e.at).toString(QStringLiteral("HH:mm:ss")), e.peer,
                                   e.what, e.detail};
        for (int c = 0; c < texts.size(); ++c) {
            auto *item = new QTableWidgetItem(texts[c]);
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            if (c == 3 && !e.ok)
                item->setForeground(kBreakingType);
            // setItem hands the item to the table, which deletes the one that stood in the cell,
            // so filling the log again leaves nothing behind.
            m_mosLog->setItem(row, c, item);
        }
    }
    m_mosLog->resizeColumnToContents(0);
    m_mosLog->resizeColumnToContents(2);
}

// Lays out the show chooser and readouts on top, the table and the story editor side by side, and
// the prompter row below. Keys that need a show or a story are registered with greyUntil, so
// greyKeys can grey them with a reason.
QWidget *NewsroomWindow::buildRundownTab()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    // The rows wrap where the window is narrow, as in longer languages.
    auto *top = new FlowLayout;
    m_shows = new QComboBox(page);
    m_shows->setObjectName(QStringLiteral("showChooser"));
    m_shows->setMinimumWidth(260);
    // refreshShows empties and refills the chooser, which also changes its index. Without the
    // guard that would run chooseShow and close the open story at each refresh.
    connect(m_shows, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            chooseShow();
    });
    top->addWidget(m_shows);
    QPushButton *newShow = makeButton(tr("New show"), tr("A new rundown: the show's name, day, start and length"));
    QPushButton *settings = makeButton(tr("Show settings"));
    QPushButton *archive =
        makeButton(tr("To the archive"),
                   tr("Puts the finished show among the earlier shows; its videos stay in the video archive"));
    connect(archive, &QPushButton::clicked, this, &NewsroomWindow::archiveShow);
    newShow->setObjectName(QStringLiteral("newShow"));
    connect(newShow, &QPushButton::clicked, this, [this] { planShow(true); });
    connect(settings, &QPushButton::clicked, this, [this] { planShow(false); });
    top->addWidget(newShow);
    top->addWidget(settings);
    top->addWidget(archive);
    const auto noShow = [this] { return noShowReason(); };
    const auto noStory = [this] { return noStoryReason(); };
    greyUntil(settings, noShow);
    greyUntil(archive, noShow);
    // The order counts: refreshReadouts writes to m_readouts by position, 0 for the start up to 4
    // for the story on air.
    const std::pair<QString, QString> readouts[] = {{tr("Start"), QStringLiteral("#e6e6e1")},
                                                    {tr("Length"), QStringLiteral("#e6e6e1")},
                                                    {tr("Estimated"), QStringLiteral("#6eb4ff")},
                                                    {tr("Over / under"), QStringLiteral("#f5a623")},
                                                    {tr("Story on air"), QStringLiteral("#e8202e")}};
    for (const auto &[caption, color] : readouts) {
        QLabel *value = nullptr;
        top->addWidget(makeReadout(caption, color, page, &value));
        m_readouts.append(value);
    }
    QPushButton *breaking =
        makeButton(tr("BREAKING"),
                   tr("Breaking news: a new story at the top, taken at once, with the news strap on air"));
    breaking->setObjectName(QStringLiteral("breakingButton"));
    breaking->setMinimumSize(130, 46);
    breaking->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; font-weight: bold; font-size: 15px; letter-spacing: 1px; border: 1px solid "
        "#5a0008; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ff5a64, stop:1 #b0101c); }"));
    connect(breaking, &QPushButton::clicked, this, &NewsroomWindow::showBreakingNews);
    top->addWidget(breaking);
    v->addLayout(top);

    auto *splitter = new QSplitter(Qt::Horizontal, page);
    auto *left = new QWidget(splitter);
    auto *lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    m_mosLabel = new QLabel(left);
    m_mosLabel->setStyleSheet(QStringLiteral("color: #6eb4ff;"));
    m_mosLabel->setWordWrap(true);
    m_mosLabel->hide();
    lv->addWidget(m_mosLabel);
    m_table = makeTable({tr("#"), tr("Story"), tr("Type"), tr("Journalist"), tr("Status"), tr("Video"), tr("Time"),
                         tr("Starts"), tr("Back time")});
    m_table->setObjectName(QStringLiteral("rundownTable"));
    m_table->setParent(left);
    // Column numbers follow the header list above and the texts in refreshRundown. Only the story
    // stretches; the journalist and the status keep a width that can be dragged, and the others
    // fit their contents.
    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    for (int c : {0, 2, 5, 6, 7, 8})
        header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    // The people and the state narrow enough to leave the story its room beside a wide editor.
    header->resizeSection(3, 110);
    header->resizeSection(4, 100);
    keepHeaderTitlesWhole(header);
    // refreshRundown selects the open story's row again after filling the table. The guard keeps
    // that from coming back as a choice made by hand.
    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] {
        if (!m_filling)
            chooseRow();
    });
    // A double click takes the story on air at once, without a question. The row is checked
    // against the show because the table can lag behind the model until the next refresh.
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        if (News::Rundown *show = openShow(); show && row >= 0 && row < show->stories.size())
            takeStory(show->stories[row].id);
    });
    lv->addWidget(m_table, 1);
    auto *buttons = new FlowLayout;
    // Gives the button back so that greyUntil can wrap the call. `slot` is auto because some keys
    // pass a method and others a lambda.
    const auto add = [&](QPushButton *b, auto slot) {
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    greyUntil(add(makeButton(tr("New story")), &NewsroomWindow::newStory), noShow);
    greyUntil(add(makeButton(tr("Duplicate")), &NewsroomWindow::duplicateStory), noStory);
    greyUntil(add(makeButton(QStringLiteral("▲"), tr("Earlier in the show")), [this] { moveStory(-1); }), noStory);
    greyUntil(add(makeButton(QStringLiteral("▼"), tr("Later in the show")), [this] { moveStory(1); }), noStory);
    greyUntil(add(makeButton(tr("Float"), tr("Keeps the story in the rundown but out of the show and its timing")),
                  &NewsroomWindow::floatStory),
              noStory);
    greyUntil(add(makeButton(tr("Delete")), &NewsroomWindow::deleteStory), noStory);
    greyUntil(add(makeButton(tr("Videos to Playout"),
                             tr("Adds the show's videos, in order, to the end of the Playout rundown")),
                  &NewsroomWindow::sendVideosToPlayout),
              noShow);
    QPushButton *next =
        add(makeButton(tr("Next story ▶"), tr("Takes the next story of the show")), [this] { takeNext(1); });
    next->setObjectName(QStringLiteral("nextStory"));
    greyUntil(next, [this] { return nextStoryReason(); });
    // Pause is not given to greyUntil: it must stay usable while it is pressed, whatever else
    // holds, and greyKeys sets that rule itself. It listens to clicked and not toggled, so the
    // setChecked calls in takeStory, holdStory and stopStory do not start another hold.
    m_pause = makeButton(QStringLiteral("‖ ") + tr("Pause"),
                         tr("Holds the story on air: its clock, the prompter and the videos on air stop where they "
                            "are; press again to go on"));
    m_pause->setCheckable(true);
    connect(m_pause, &QPushButton::clicked, this, &NewsroomWindow::holdStory);
    buttons->addWidget(m_pause);
    add(makeButton(QStringLiteral("■ ") + tr("Stop"),
                   tr("Ends the story on air: the prompter stops and the videos on air go back to their beginning")),
        &NewsroomWindow::stopStory);
    // Takes the story open in the editor, which need not be the one after the story on air; that
    // is the job of the key for the next story.
    QPushButton *take =
        add(makeButton(tr("TAKE"), tr("This story is on air now: the prompter, the titles and the scene follow it")),
            [this] {
                if (!m_openStoryId.isEmpty())
                    takeStory(m_openStoryId);
            });
    take->setObjectName(QStringLiteral("takeButton"));
    greyUntil(take, noStory);
    // Greyed, it must not look ready to take: its own red would hide that it is.
    take->setStyleSheet(
        QStringLiteral("QPushButton { font-weight: bold; color: white; border: 1px solid #5a0008; background: "
                       "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e8404c, stop:1 #a8101c); padding: 4px 18px; }"
                       "QPushButton:disabled { color: #8c8c92; border-color: #2a2a2e; background: #3c3c40; }"));
    lv->addLayout(buttons);
    splitter->addWidget(left);
    splitter->addWidget(buildStoryEditor());
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setSizes({860, 580});
    v->addWidget(splitter, 1);
    v->addWidget(buildPrompterRow());
    return page;
}

// Builds the tabs that edit the open story. The first holds the words and the choosers, and
// buildStoryExtras adds to it and to the tabs. The whole editor starts disabled, and loadStory
// enables it once a story is open.
QWidget *NewsroomWindow::buildStoryEditor()
{
    auto *tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("storyEditor"));
    m_editor = tabs;
    auto *story = new QWidget;
    auto *v = new QVBoxLayout(story);
    auto *form = new QFormLayout;
    m_slug = new QLineEdit(story);
    m_slug->setObjectName(QStringLiteral("storySlug"));
    m_slug->setPlaceholderText(tr("A short name of the story, e.g. FLOODS IN GYUMRI"));
    // textEdited fires only for typing, not for setText. The text boxes below have just
    // textChanged, which fires for both, and so they depend on the m_filling check in saveStory.
    connect(m_slug, &QLineEdit::textEdited, this, &NewsroomWindow::saveStory);
    form->addRow(tr("Story"), m_slug);
    // Each entry shows a label and keeps the model's own word as its data. The model gets only the
    // data, so the language of the window does not matter to what is stored.
    const auto chooser = [&](const char *name, const QStringList &words, QString (*label)(const QString &)) {
        auto *c = new QComboBox(story);
        c->setObjectName(QLatin1String(name));
        for (const QString &w : words)
            c->addItem(label(w), w);
        return c;
    };
    m_kind = chooser("storyKind", Newsroom::kinds(), &Newsroom::kindLabel);
    // A choice made by hand is a word from the list, so the mark that the story's own word is
    // missing from it must go before saving; otherwise saveStory would leave the choice out.
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] {
        if (m_filling)
            return;
        m_kindOutside = false;
        saveStory();
    });
    form->addRow(tr("Type"), m_kind);
    m_status = chooser("storyStatus", Newsroom::statuses(), &Newsroom::statusLabel);
    // The status does not go through saveStory but through setStoryStatus, which is also told who
    // changed it. loadStory afterwards brings the Approve key and the line of counts up to date.
    connect(m_status, &QComboBox::currentIndexChanged, this, [this] {
        News::Story *s = openStory();
        if (m_filling || !s)
            return;
        m_selfEdit = true;
        m_newsroom->setStoryStatus(s, m_status->currentData().toString(), m_newsroom->myName());
        m_selfEdit = false;
        loadStory();
    });
    m_approve = makeButton(tr("Approve"), tr("The editor approves the story for air"));
    connect(m_approve, &QPushButton::clicked, this, &NewsroomWindow::approveStory);
    auto *statusRow = new QHBoxLayout;
    statusRow->addWidget(m_status, 1);
    statusRow->addWidget(m_approve);
    form->addRow(tr("Status"), statusRow);
    m_videoStatus = chooser("storyVideoStatus", Newsroom::videoStatuses(), &Newsroom::videoStatusLabel);
    connect(m_videoStatus, &QComboBox::currentIndexChanged, this, [this] {
        if (m_filling)
            return;
        m_videoStatusOutside = false;
        saveStory();
    });
    v->addLayout(form);
    m_script = new QPlainTextEdit(story);
    m_script->setObjectName(QStringLiteral("storyScript"));
    m_script->setPlaceholderText(tr("What the anchor reads. Words in [brackets] are instructions and are not read, "
                                    "e.g. [VIDEO] or [TO CAMERA 2]."));
    connect(m_script, &QPlainTextEdit::textChanged, this, &NewsroomWindow::saveStory);
    v->addWidget(m_script, 1);
    m_count = new QLabel(story);
    m_count->setObjectName(QStringLiteral("storyCount"));
    m_count->setStyleSheet(QStringLiteral("color: #8c8c92;"));
    v->addWidget(m_count);
    m_notes = new QPlainTextEdit(story);
    m_notes->setObjectName(QStringLiteral("storyNotes"));
    m_notes->setMaximumHeight(70);
    m_notes->setPlaceholderText(tr("Notes for the team, not read on air"));
    connect(m_notes, &QPlainTextEdit::textChanged, this, &NewsroomWindow::saveStory);
    v->addWidget(m_notes);
    tabs->addTab(story, tr("Story"));
    buildStoryExtras(tabs, form);
    m_editor->setEnabled(false);
    return m_editor;
}

// Runs at each keystroke in the fields. It works on a copy, compares, and stops if nothing
// differs, so filling in the same words neither marks the story as changed nor tells the model.
void NewsroomWindow::saveStory()
{
    News::Story *s = openStory();
    if (m_filling || !s)
        return;
    // A story from a newsroom system keeps its slug and script, because its words are changed
    // there. The notes, the type and the video state can still be changed here.
    News::Story edited = *s;
    if (s->mosStory.isEmpty()) {
        edited.slug = m_slug->text();
        edited.script = m_script->toPlainText();
    }
    edited.notes = m_notes->toPlainText();
    // The flag means that the story's word is not in the chooser, which then shows its first
    // entry. Saving that entry would replace the real word though nobody chose it, so it is left
    // as it is. The video state follows the same rule.
    if (!m_kindOutside)
        edited.kind = m_kind->currentData().toString();
    if (!m_videoStatusOutside)
        edited.videoStatus = m_videoStatus->currentData().toString();
    takeStoryExtras(&edited);
    if (edited == *s)
        return;
    // Must be worked out before the copy is written back, since after that both sides are equal.
    // Notes or a new type alone do not count as changed words.
    const bool wordsChanged = edited.slug != s->slug || edited.script != s->script;
    *s = edited;
    m_selfEdit = true;
    m_newsroom->storyEdited(s, m_newsroom->myName(), wordsChanged);
    m_selfEdit = false;
    // The status is read back from the story, so one that storyEdited has changed shows in the
    // chooser. The flag keeps setCurrentIndex from being sent on as a new status. loadStory is not
    // called here, as it would do far more than a keystroke needs.
    m_filling = true;
    m_status->setCurrentIndex(std::max(0, m_status->findData(s->status)));
    m_approve->setEnabled(s->status != QLatin1String("approved"));
    m_filling = false;
    m_count->setText(
        tr("%1 words · read in %2 · in the show %3")
            .arg(Newsroom::wordCount(s->script))
            .arg(formatDuration(m_newsroom->readSeconds(s->script)), formatDuration(m_newsroom->storySeconds(*s))));
}

// Leaves m_selfEdit unset, so a changed signal from this leads to the full refresh, unlike a
// status picked in the chooser.
void NewsroomWindow::approveStory()
{
    News::Story *s = openStory();
    if (!s)
        return;
    m_newsroom->setStoryStatus(s, QStringLiteral("approved"), m_newsroom->myName());
    loadStory();
}

// Builds the prompter's controls and the two switches for what follows a take. The controls pass
// their value straight to the prompter, and syncPrompterControls brings its state back to them.
QWidget *NewsroomWindow::buildPrompterRow()
{
    auto *row = new QWidget;
    auto *h = new FlowLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(tr("PROMPTER"), row);
    label->setStyleSheet(QStringLiteral("color: #8c8c92; letter-spacing: 1px; font-weight: bold;"));
    h->addWidget(label);
    // The data of an entry is what togglePrompter hands to showOnScreen: -1 for a window,
    // otherwise the place in the list of screens, counted from 0 though the label counts from 1.
    // The list is read once, as the row is built.
    m_screens = new QComboBox(row);
    m_screens->addItem(tr("In a window"), -1);
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i)
        m_screens->addItem(tr("Full screen on screen %1 (%2×%3)")
                               .arg(i + 1)
                               .arg(screens[i]->size().width())
                               .arg(screens[i]->size().height()),
                           i);
    h->addWidget(m_screens);
    m_prompterButton = makeButton(tr("Prompter"), tr("Opens the prompter on the chosen screen"));
    m_prompterButton->setObjectName(QStringLiteral("prompterButton"));
    connect(m_prompterButton, &QPushButton::clicked, this, &NewsroomWindow::togglePrompter);
    h->addWidget(m_prompterButton);
    m_run = makeButton(tr("Run / stop"), tr("Space in the prompter window"));
    m_run->setCheckable(true);
    connect(m_run, &QPushButton::clicked, this, [this](bool on) {
        if (m_prompter)
            m_prompter->setRunning(on);
    });
    h->addWidget(m_run);
    m_speed = new QSpinBox(row);
    m_speed->setObjectName(QStringLiteral("prompterSpeed"));
    m_speed->setPrefix(tr("Speed "));
    m_speed->setRange(-Prompter::kMaxSpeed, Prompter::kMaxSpeed);
    m_size = new QSpinBox(row);
    m_size->setSuffix(tr(" px"));
    m_size->setRange(Prompter::kMinFontSize, Prompter::kMaxFontSize);
    // The values are set after the ranges, which would cut them off otherwise, and before the
    // connections, so that they are not sent back to the prompter they came from.
    if (m_prompter) {
        m_speed->setValue(m_prompter->speed());
        m_size->setValue(m_prompter->fontSize());
    }
    connect(m_speed, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_prompter)
            m_prompter->setSpeed(v);
    });
    connect(m_size, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_prompter)
            m_prompter->setFontSize(v);
    });
    h->addWidget(m_speed);
    h->addWidget(m_size);
    m_mirror = new QCheckBox(tr("Mirror for prompter glass"), row);
    connect(m_mirror, &QCheckBox::toggled, this, [this](bool on) {
        if (m_prompter)
            m_prompter->setMirror(on);
    });
    m_instructions = new QCheckBox(tr("Show [instructions]"), row);
    m_instructions->setChecked(true);
    connect(m_instructions, &QCheckBox::toggled, this, [this](bool on) {
        if (m_prompter)
            m_prompter->setShowInstructions(on);
    });
    h->addWidget(m_mirror);
    h->addWidget(m_instructions);
    // This switch and the one for the scene are read only at the moment of a take, in takeStory.
    // Changing them does nothing to a story already on air.
    m_titlesFollow = new QCheckBox(tr("Titles follow the story"), row);
    m_titlesFollow->setObjectName(QStringLiteral("titlesFollow"));
    m_titlesFollow->setToolTip(tr("When a story is taken, its name title is made ready in Titles and its headline goes "
                                  "to the news strap"));
    m_titlesFollow->setChecked(true);
    m_sceneToPreview = new QCheckBox(tr("Its scene into Preview"), row);
    m_sceneToPreview->setObjectName(QStringLiteral("sceneToPreview"));
    m_sceneToPreview->setChecked(true);
    h->addWidget(m_titlesFollow);
    h->addWidget(m_sceneToPreview);
    return row;
}

// A change from elsewhere waits for m_refreshTimer and then refreshes everything. One made by the
// editor itself updates only the table and the readouts, since the fields already hold what was
// typed.
void NewsroomWindow::modelChanged()
{
    if (!m_selfEdit) {
        m_refreshTimer->start();
        return;
    }
    // Put off until control is back in the event loop: the signal can arrive in the middle of
    // saveStory, which still works with the story and the flags. With `this` as context the call
    // is dropped if the window is gone by then.
    QTimer::singleShot(0, this, [this] {
        refreshRundown();
        refreshReadouts();
    });
}

// Lets a changed signal sent during touch take the short way through modelChanged. The newsroom
// must not be null. The flag is cleared at the end, not put back to its former value, so this must
// not be called while another edit still needs it.
void NewsroomWindow::selfTouch()
{
    m_selfEdit = true;
    m_newsroom->touch();
    m_selfEdit = false;
}

// The shows come first, because openShow reads the chooser that refreshShows fills, and the steps
// after it depend on openShow.
void NewsroomWindow::refreshAll()
{
    ++m_fullRefreshes;
    refreshShows();
    refreshRundown();
    refreshReadouts();
    loadStory();
    // Of the other pages only the one in view is filled. The rest can be out of date meanwhile,
    // which is why a change of page calls refreshAll too.
    switch (m_pages->currentIndex()) {
    case AssignmentsPage:
        refreshAssignments();
        break;
    case StaffPage:
        refreshStaff();
        break;
    case HeadlinesPage:
        refreshHeadlines();
        break;
    case ArchivePage:
        refreshArchive();
        break;
    case EarlierPage:
        refreshEarlierShows();
        break;
    case GraphicsPage:
        refreshGraphics();
        break;
    case MosPage:
        refreshMosLink();
        break;
    default:
        break;
    }
    greyKeys();
}

int NewsroomWindow::currentPage() const
{
    return m_pages->currentIndex();
}

// An index out of range goes to the nearest page: with 8 pages, 99 opens the last and -1 the
// first.
void NewsroomWindow::showPage(int index)
{
    m_pages->setCurrentIndex(std::clamp(index, 0, m_pages->count() - 1));
}

// There is no separate field for the open show; the data of the chosen entry is the record. It is
// empty while the chooser is empty.
QString NewsroomWindow::currentShowId() const
{
    return m_shows->currentIndex() < 0 ? QString() : m_shows->currentData().toString();
}

// The pointer leads into the model's own list, so it is looked up anew where it is needed and not
// kept in a member. It is null without a newsroom or a chosen show.
News::Rundown *NewsroomWindow::openShow() const
{
    const QString id = currentShowId();
    return m_newsroom && !id.isEmpty() ? m_newsroom->findRundown(id) : nullptr;
}

News::Story *NewsroomWindow::openStory() const
{
    return m_newsroom && !m_openStoryId.isEmpty() ? m_newsroom->findStory(m_openStoryId) : nullptr;
}

// Opens a story by its row without going through the table's selection signal. refreshRundown
// selects the row under m_filling, so chooseRow does not run and loadStory is called here. A row
// outside the show changes nothing.
void NewsroomWindow::openStoryAt(int row)
{
    News::Rundown *show = openShow();
    if (!show || row < 0 || row >= show->stories.size())
        return;
    m_openStoryId = show->stories[row].id;
    refreshRundown();
    loadStory();
}

// Refills the chooser and keeps the same show open by its id, since its place in the list may have
// changed.
void NewsroomWindow::refreshShows()
{
    if (!m_newsroom)
        return;
    m_filling = true;
    const QString remembered = currentShowId();
    m_shows->clear();
    for (const News::Rundown &r : m_newsroom->rundowns())
        m_shows->addItem(QStringLiteral("%1  ·  %2 %3%4")
                             .arg(r.name, r.day.toString(QStringLiteral("dd.MM")),
                                  r.start.toString(QStringLiteral("HH:mm")),
                                  r.mos.isEmpty() ? QString() : QStringLiteral("  [MOS]")),
                         r.id);
    // If the show is no longer there, the first one is opened. With no shows at all the chooser
    // stays without a choice, and currentShowId is empty.
    const int at = m_shows->findData(remembered);
    m_shows->setCurrentIndex(at >= 0 ? at : 0);
    m_filling = false;
    // chooseShow was held back by m_filling, so a change of show must reach the prompter from
    // here. The comparison spares it a new script when the show is the same.
    if (m_prompter && m_prompter->rundownId() != currentShowId())
        m_prompter->setScript(currentShowId());
}

// The open story belongs to the show just left, so it is closed before the refreshes; the editor
// then comes up empty and disabled.
void NewsroomWindow::chooseShow()
{
    m_openStoryId.clear();
    if (m_prompter)
        m_prompter->setScript(currentShowId());
    refreshRundown();
    refreshReadouts();
    loadStory();
}

// Rebuilds the table from the open show and works out the times on the way down. m_filling is a
// plain flag and not a counter: a method that clears it must not be called from inside this one,
// and the early return has to clear it as well.
void NewsroomWindow::refreshRundown()
{
    ++m_rundownRefreshes;
    m_filling = true;
    News::Rundown *show = openShow();
    if (!show) {
        m_table->setRowCount(0);
        m_mosLabel->hide();
        m_table->clearSelection();
        m_filling = false;
        return;
    }
    m_table->setRowCount(int(show->stories.size()));
    m_mosLabel->setVisible(!show->mos.isEmpty());
    if (!show->mos.isEmpty())
        setOutsideText(m_mosLabel,
                       tr("This rundown comes from the newsroom system %1%2; its stories change there and arrive "
                          "here by themselves.")
                           .arg(show->mos.section(QLatin1Char('/'), 0, 0),
                                show->ready ? tr(" (ready to air)") : QString()));
    // `start` runs forward from the show's start, while `remaining` runs down from the estimated
    // total. The back time is the planned end less what is still to come. With a start at 18:00,
    // 1800 seconds planned and 1500 estimated, a first story of 60 seconds starts at 18:00:00 with
    // back time 18:05:00; the next has 18:01:00 and 18:06:00. QTime wraps past midnight.
    QTime start = show->start;
    const QTime end = show->start.addSecs(show->length);
    int remaining = m_newsroom->rundownSeconds(*show);
    int selected = -1;
    int number = 0;
    for (int row = 0; row < show->stories.size(); ++row) {
        const News::Story &s = show->stories[row];
        const bool isCounted = counted(s);
        const int seconds = m_newsroom->storySeconds(s);
        // A story with a video shows its length in whole seconds, so 12900 ms gives 0:12. One
        // without shows how far the video is, or nothing if none is wanted.
        const QString video = !s.video.isEmpty() ? QStringLiteral("▣ %1").arg(formatDuration(int(s.videoMs / 1000)))
            : s.videoStatus == QLatin1String("none") ? QString()
                                                     : Newsroom::videoStatusLabel(s.videoStatus);
        // The number goes up only for stories that count, so a floated one between two others
        // gives 1, –, 2.
        QString numberText = isCounted ? QString::number(++number) : QStringLiteral("–");
        const bool onAir = s.id == show->current;
        if (onAir)
            numberText.prepend(QStringLiteral("● "));
        const QStringList texts = {numberText,
                                   s.slug,
                                   Newsroom::kindTag(s.kind),
                                   s.reporter,
                                   Newsroom::statusLabel(s.status),
                                   video,
                                   formatDuration(seconds),
                                   isCounted ? start.toString(QStringLiteral("HH:mm:ss")) : QString(),
                                   isCounted ? end.addSecs(-remaining).toString(QStringLiteral("HH:mm:ss"))
                                             : QString()};
        // The colours are set in rising order of weight, and a later one replaces an earlier one:
        // status or breaking first, then the grey of a story that does not count, then white on
        // red for the one on air.
        for (int c = 0; c < texts.size(); ++c) {
            auto *item = new QTableWidgetItem(texts[c]);
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            if (c == 0)
                item->setData(Qt::UserRole, s.id);
            if (c == 4)
                item->setForeground(statusColor(s.status));
            if (c == 2 && s.kind == QLatin1String("breaking"))
                item->setForeground(kBreakingType);
            if (!isCounted) {
                QFont f = item->font();
                f.setItalic(true);
                f.setStrikeOut(s.status == QLatin1String("killed"));
                item->setFont(f);
                item->setForeground(kNotCounted);
            }
            if (onAir) {
                item->setBackground(kOnAirBackground);
                item->setForeground(Qt::white);
            }
            m_table->setItem(row, c, item);
        }
        // Only after the row is written, so that the row shows the times at which its story begins
        // and not those at which it ends.
        if (isCounted) {
            start = start.addSecs(seconds);
            remaining -= seconds;
        }
        if (s.id == m_openStoryId)
            selected = row;
    }
    // The open story is found by its id, so the selection follows it when stories are moved, added
    // or removed. If it is not in this show, no row stays selected.
    if (selected >= 0)
        m_table->selectRow(selected);
    else
        m_table->clearSelection();
    m_filling = false;
}

// Runs at each tick of m_clockTimer and must stay cheap. It also greys the keys, so they follow a
// change of the model even before a full refresh comes.
void NewsroomWindow::refreshReadouts()
{
    greyKeys();
    News::Rundown *show = openShow();
    if (!show) {
        for (QLabel *l : m_readouts)
            l->setText(kUnset);
        return;
    }
    const int estimate = m_newsroom->rundownSeconds(*show);
    // Positive means the show runs too long. From 1 second over, the value is red with a plus
    // sign; from 30 seconds under up to exact it is green; shorter than that it is amber. So 1830
    // seconds against a length of 1800 gives +0:30 in red.
    const int d = estimate - show->length;
    m_readouts[0]->setText(show->start.toString(QStringLiteral("HH:mm:ss")));
    m_readouts[1]->setText(formatDuration(show->length));
    m_readouts[2]->setText(formatDuration(estimate));
    m_readouts[3]->setText(d >= 1 ? QLatin1Char('+') + formatDuration(d) : formatDuration(d));
    m_readouts[3]->setStyleSheet(kReadoutValueStyle.arg(d >= 1        ? QStringLiteral("#ff5a64")
                                                            : d < -30 ? QStringLiteral("#f5a623")
                                                                      : QStringLiteral("#28c864")));
    // A story can be current without a start time here, since m_onAirSince belongs to the window
    // and not to the show. The readout then stays unset instead of counting from zero.
    const News::Story *onAir = show->current.isEmpty() ? nullptr : m_newsroom->findStory(show->current);
    if (onAir && m_onAirSince > 0) {
        // While paused, time is measured up to the start of the pause, so the readout stands
        // still. It counts down and goes below zero: a story of 90 seconds after 100 seconds shows
        // -0:10.
        const qint64 t = m_pausedSince > 0 ? m_pausedSince : now();
        m_readouts[4]->setText(formatDuration(int(m_newsroom->storySeconds(*onAir) - (t - m_onAirSince) / 1000)));
    } else {
        m_readouts[4]->setText(kUnset);
    }
    m_prompterButton->setText(m_prompter && m_prompter->isVisible() ? tr("Hide the prompter") : tr("Prompter"));
}

QStringList NewsroomWindow::readouts() const
{
    QStringList texts;
    for (const QLabel *l : m_readouts)
        texts << l->text();
    return texts;
}

// value() gives null for an index outside the list, so a wrong index returns an empty style.
QString NewsroomWindow::readoutStyle(int index) const
{
    return m_readouts.value(index) ? m_readouts[index]->styleSheet() : QString();
}

// Takes the story from the show by row number, so rows and stories must be in the same order, as
// refreshRundown lays them out. No valid row means no open story.
void NewsroomWindow::chooseRow()
{
    News::Rundown *show = openShow();
    const int row = m_table->currentRow();
    m_openStoryId = show && row >= 0 && row < show->stories.size() ? show->stories[row].id : QString();
    loadStory();
}

// Brings the editor in line with the open story, or empties and disables it if there is none. It
// runs at each full refresh, also while someone is typing.
void NewsroomWindow::loadStory()
{
    m_filling = true;
    const News::Story *s = openStory();
    m_editor->setEnabled(s != nullptr);
    // A field with the focus is left as it is, so a refresh does not take away what is being
    // typed. Equal text is not set again, because setPlainText would move the cursor and drop the
    // undo history. The two kinds of field have different methods for their text, hence the choice
    // at compile time.
    const auto setText = [](auto *field, const QString &text) {
        if (field->hasFocus())
            return;
        if constexpr (std::is_same_v<std::remove_pointer_t<decltype(field)>, QLineEdit>) {
            if (field->text() != text)
                field->setText(text);
        } else if (field->toPlainText() != text) {
            field->setPlainText(text);
        }
    };
    setText(m_slug, s ? s->slug : QString());
    setText(m_script, s ? s->script : QString());
    setText(m_notes, s ? s->notes : QString());
    // A story with a mosStory has its words from the newsroom system, so these two fields can only
    // be read. saveStory holds to the same rule when it writes.
    const bool fromSystem = s && !s->mosStory.isEmpty();
    m_slug->setReadOnly(fromSystem);
    m_script->setReadOnly(fromSystem);
    // Returns true if the word is not in the list; the chooser then shows its first entry. For the
    // type and the video state saveStory needs to know this, so as not to store an entry that
    // nobody picked.
    const auto choose = [](QComboBox *c, const QString &word) {
        const int at = c->findData(word);
        c->setCurrentIndex(std::max(0, at));
        return at < 0;
    };
    m_kindOutside = choose(m_kind, s ? s->kind : QStringLiteral("reader"));
    m_videoStatusOutside = choose(m_videoStatus, s ? s->videoStatus : QStringLiteral("none"));
    choose(m_status, s ? s->status : QStringLiteral("draft"));
    m_approve->setEnabled(s && s->status != QLatin1String("approved"));
    loadStoryExtras(s);
    if (!s) {
        m_count->setText(tr("Choose a story in the rundown, or add one with \"New story\"."));
    } else {
        QString count =
            tr("%1 words · read in %2 · in the show %3")
                .arg(Newsroom::wordCount(s->script))
                .arg(formatDuration(m_newsroom->readSeconds(s->script)), formatDuration(m_newsroom->storySeconds(*s)));
        if (!s->modifiedBy.isEmpty())
            count += tr(" · changed by %1 at %2")
                         .arg(s->modifiedBy,
                              QDateTime::fromMSecsSinceEpoch(s->modified).toString(QStringLiteral("dd.MM HH:mm")));
        if (s->status == QLatin1String("approved") && !s->approvedBy.isEmpty())
            count += tr(" · approved by %1").arg(s->approvedBy);
        if (fromSystem)
            count += tr(" · from the newsroom system: its words change there");
        m_count->setText(count);
    }
    m_filling = false;
    greyKeys();
}

// `why` returns the reason the key cannot be used, or an empty text when it can. The tooltip is
// remembered as it is now, so it has to be set before this call. `why` is asked at each clock tick
// and should be quick.
void NewsroomWindow::greyUntil(QPushButton *key, std::function<QString()> why)
{
    m_greyedKeys.append({key, key->toolTip(), std::move(why)});
}

// Keys with nothing to act on are greyed and say what they wait for; Pause with none on air.
void NewsroomWindow::greyKeys()
{
    // The reason takes the place of the tooltip while the key is grey, and the remembered one
    // comes back afterwards.
    for (const GreyedKey &k : std::as_const(m_greyedKeys)) {
        const QString why = k.why();
        k.key->setEnabled(why.isEmpty());
        k.key->setToolTip(why.isEmpty() ? k.tip : why);
    }
    // Pause needs a story on air whose start is known. A pressed one stays enabled in any case, or
    // a hold could not be let go after switching to another show.
    const News::Rundown *show = openShow();
    if (m_pause)
        m_pause->setEnabled(m_pause->isChecked() || (show && !show->current.isEmpty() && m_onAirSince > 0));
}

QString NewsroomWindow::noShowReason() const
{
    return openShow() ? QString() : tr("Make a show with \"New show\" first.");
}

QString NewsroomWindow::noStoryReason() const
{
    return openStory() ? QString() : tr("Choose a story on the Rundown page first.");
}

// Uses the same nextCounted as takeNext, so the key is enabled just when a press would find a
// story. The two texts tell a show with nothing on air and nothing to take from one that has come
// to its end.
QString NewsroomWindow::nextStoryReason() const
{
    const News::Rundown *show = openShow();
    if (!show)
        return noShowReason();
    if (nextCounted(*show, 1) >= 0)
        return QString();
    return indexOfCurrent(*show) < 0 ? tr("The show has no story to take yet.")
                                     : tr("No story of the show follows the one on air.");
}

// The story goes below the current row; without one, -1 is passed as the position.
void NewsroomWindow::newStory()
{
    News::Rundown *show = openShow();
    if (!show)
        return;
    const int row = m_table->currentRow();
    News::Story *s = m_newsroom->addStory(show, row >= 0 ? row + 1 : -1, tr("New story"), m_newsroom->myName());
    m_openStoryId = s->id;
    // The refresh has to come before the focus: loadStory skips a field that has the focus, and
    // the slug would keep the words of the story before. The placeholder name is then selected, so
    // typing replaces it.
    refreshAll();
    m_slug->setFocus();
    m_slug->selectAll();
}

// The copy starts as a draft of its own, without the versions, updates and approval of the first.
// Without its mosStory it no longer counts as coming from the newsroom system, so its words can be
// edited here.
void NewsroomWindow::duplicateStory()
{
    News::Rundown *show = nullptr;
    News::Story *open = m_newsroom ? m_newsroom->findStory(m_openStoryId, &show) : nullptr;
    if (!open)
        return;
    // Taken by value before the insert, which can move the list in memory and leave `open`
    // pointing nowhere. For the same reason the story is looked up again by its id at the end.
    News::Story copy = *open;
    copy.id = Newsroom::newId();
    copy.slug += tr(" (copy)");
    copy.mosStory.clear();
    copy.versions.clear();
    copy.updates.clear();
    copy.status = QStringLiteral("draft");
    copy.approvedBy.clear();
    // The copy goes right below its original, or to the end if that is not found.
    const int at = int(show->stories.indexOf(*open));
    show->stories.insert(at >= 0 ? at + 1 : show->stories.size(), copy);
    m_openStoryId = copy.id;
    m_newsroom->storyEdited(m_newsroom->findStory(copy.id), m_newsroom->myName(), true);
}

// Swaps the story with the one `step` rows away; at the top or the bottom nothing happens. Floated
// and killed stories are rows like the others here, so a move can pass one without changing the
// order on air.
void NewsroomWindow::moveStory(int step)
{
    News::Rundown *show = openShow();
    const int row = m_table->currentRow();
    if (!show || row < 0 || row >= show->stories.size())
        return;
    const int target = row + step;
    if (target < 0 || target >= show->stories.size())
        return;
    show->stories.swapItemsAt(row, target);
    m_newsroom->touch();
}

// A second press brings the story back into the show. The last argument says that its words are
// unchanged.
void NewsroomWindow::floatStory()
{
    News::Story *s = openStory();
    if (!s)
        return;
    s->floated = !s->floated;
    m_newsroom->storyEdited(s, m_newsroom->myName(), false);
}

void NewsroomWindow::deleteStory()
{
    News::Rundown *show = nullptr;
    News::Story *s = m_newsroom ? m_newsroom->findStory(m_openStoryId, &show) : nullptr;
    if (!s)
        return;
    if (outsideTextMessage(this, QMessageBox::Question, tr("Newsroom"), tr("Delete the story \"%1\"?").arg(s->slug),
                           QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    const QString id = m_openStoryId;
    show->stories.removeIf([&id](const News::Story &story) { return story.id == id; });
    // With no open story, the next loadStory empties and disables the editor.
    m_openStoryId.clear();
    m_newsroom->touch();
}

// Passes on the files in the order of the show. Stories that do not count, or whose file is not on
// the disk, are left out. Nothing happens if the callback is not set.
void NewsroomWindow::sendVideosToPlayout()
{
    News::Rundown *show = openShow();
    if (!show || !videosToPlayout)
        return;
    QStringList files;
    for (const News::Story &s : show->stories)
        if (counted(s) && !s.video.isEmpty() && QFileInfo::exists(s.video))
            files << s.video;
    if (files.isEmpty()) {
        QMessageBox::information(this, tr("Newsroom"), tr("No story of this show has a video file yet."));
        return;
    }
    videosToPlayout(files);
}

void NewsroomWindow::archiveShow()
{
    News::Rundown *show = openShow();
    if (!show)
        return;
    if (outsideTextMessage(this, QMessageBox::Question, tr("Newsroom"),
                           tr("Put \"%1\" in the archive?").arg(show->name), QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes)
        m_newsroom->archiveRundown(show->id);
}

// Puts a story on air: marks it in its show, restarts the clock, then moves the prompter and hands
// the story to storyToAir. It may belong to another show than the open one, and an id that is not
// found changes nothing.
void NewsroomWindow::takeStory(const QString &id)
{
    News::Rundown *show = nullptr;
    News::Story *story = m_newsroom ? m_newsroom->findStory(id, &show) : nullptr;
    if (!story)
        return;
    const QString showId = show->id;
    show->current = id;
    m_onAirSince = now();
    // A take ends a hold. The pause time must go as well, or refreshReadouts would keep measuring
    // up to it, and the transport is told to go on only if it had been held.
    if (m_pausedSince > 0) {
        m_pausedSince = 0;
        m_pause->setChecked(false);
        if (transport)
            transport(Transport::Go);
    }
    // Changing the chooser runs chooseShow, which closes the open story. That is why m_openStoryId
    // is set only near the end.
    if (currentShowId() != showId) {
        if (const int at = m_shows->findData(showId); at >= 0)
            m_shows->setCurrentIndex(at);
    }
    if (m_prompter) {
        m_prompter->setScript(showId);
        m_prompter->jumpToStory(id, true);
    }
    if (storyToAir) {
        // The switches clear fields in a copy, so the story in the rundown keeps its name title,
        // headline and scene for a later take.
        News::Story copy = *m_newsroom->findStory(id);
        if (!m_titlesFollow->isChecked()) {
            copy.lowerName.clear();
            copy.headline.clear();
        }
        if (!m_sceneToPreview->isChecked())
            copy.scene.clear();
        storyToAir(copy);
    }
    m_openStoryId = id;
    m_newsroom->touch();
}

// The signal goes out first and in any case, even with no show open or no further story to take.
void NewsroomWindow::takeNext(int step)
{
    emit storyStepRequested(step);
    News::Rundown *show = openShow();
    if (!show)
        return;
    if (const int c = nextCounted(*show, step); c >= 0)
        takeStory(show->stories[c].id);
}

// `held` is the state the button has just been given by the click. The pause is kept as a start
// time, and the clock is put right only when it ends.
void NewsroomWindow::holdStory(bool held)
{
    News::Rundown *show = openShow();
    // A checkable button changes by itself when clicked, so with nothing on air it has to be set
    // back.
    if (!show || show->current.isEmpty() || m_onAirSince <= 0) {
        m_pause->setChecked(false);
        return;
    }
    if (held && m_pausedSince <= 0) {
        m_pausedSince = now();
        if (m_prompter)
            m_prompter->setRunning(false);
        m_run->setChecked(false);
    } else if (!held && m_pausedSince > 0) {
        // Moves the start forward by the length of the pause. On air since 1000 ms, paused at
        // 31000 and let go at 91000, the start becomes 61000, and the story has again run for
        // 30000 ms as it had when it was held.
        m_onAirSince += now() - m_pausedSince;
        m_pausedSince = 0;
    }
    // Sets the button from the real state, so the two agree also when this is called from
    // somewhere other than the button.
    m_pause->setChecked(m_pausedSince > 0);
    if (transport)
        transport(held ? Transport::Hold : Transport::Go);
    refreshReadouts();
}

// Clears both times along with the current story, so the readout goes back to unset and a later
// take does not find an old pause. The transport is told to stop even if no story was on air.
void NewsroomWindow::stopStory()
{
    if (m_prompter)
        m_prompter->setRunning(false);
    m_run->setChecked(false);
    m_pausedSince = 0;
    m_pause->setChecked(false);
    m_onAirSince = 0;
    if (News::Rundown *show = openShow()) {
        show->current.clear();
        m_newsroom->touch();
    }
    if (transport)
        transport(Transport::Stop);
    refreshReadouts();
}

// When opening, the script is set before the jump, since the story to jump to belongs to it. With
// nothing on air the prompter opens without a jump.
void NewsroomWindow::togglePrompter()
{
    if (!m_prompter)
        return;
    if (m_prompter->isVisible()) {
        m_prompter->hide();
    } else {
        m_prompter->setScript(currentShowId());
        m_prompter->showOnScreen(m_screens->currentData().toInt());
        if (News::Rundown *show = openShow(); show && !show->current.isEmpty())
            m_prompter->jumpToStory(show->current, false);
    }
    refreshReadouts();
}

// Called when the prompter reports a new state, which may come from its own window and not from
// these controls.
void NewsroomWindow::syncPrompterControls()
{
    if (!m_prompter)
        return;
    // Without the blockers, setting the values would fire the signals that send them back to the
    // prompter. The blockers last until the end of the method.
    const QSignalBlocker a(m_run), b(m_speed), c(m_mirror), d(m_size);
    m_run->setChecked(m_prompter->isRunning());
    m_speed->setValue(m_prompter->speed());
    m_mirror->setChecked(m_prompter->isMirrored());
    m_size->setValue(m_prompter->fontSize());
}

// The dialog lives on the stack and runs modally; its fields are read after exec returns and
// before they go with it.
void NewsroomWindow::showBreakingNews()
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("breakingNewsDialog"));
    dialog.setWindowTitle(tr("Breaking news"));
    auto *form = new QFormLayout(&dialog);
    auto *headline = new QLineEdit(&dialog);
    headline->setObjectName(QStringLiteral("breakingHeadline"));
    headline->setPlaceholderText(tr("What happened, in one line"));
    headline->setMinimumWidth(520);
    auto *words = new QPlainTextEdit(&dialog);
    words->setObjectName(QStringLiteral("breakingWords"));
    words->setPlaceholderText(tr("What the anchor says (can be added later)"));
    auto *strap = new QCheckBox(tr("News strap on air now with BREAKING NEWS"), &dialog);
    strap->setChecked(true);
    auto *ticker = new QCheckBox(tr("Also into the ticker"), &dialog);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    box->button(QDialogButtonBox::Ok)->setText(tr("On air"));
    connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(tr("Headline"), headline);
    form->addRow(tr("Words"), words);
    form->addRow(strap);
    form->addRow(ticker);
    form->addRow(box);
    // With an empty headline, or only spaces, nothing goes on air even though the dialog was
    // accepted. The words may be empty; addBreakingStory deals with that.
    if (dialog.exec() == QDialog::Accepted && !headline->text().trimmed().isEmpty())
        addBreakingStory(headline->text().trimmed(), words->toPlainText(), strap->isChecked(), ticker->isChecked());
}

// Makes the story, approves it and takes it in one go. Without an open show it first makes one
// that starts now, cut to the whole second.
void NewsroomWindow::addBreakingStory(const QString &headline, const QString &words, bool strapOnAir, bool toTicker)
{
    if (!m_newsroom)
        return;
    News::Rundown *show = openShow();
    if (!show) {
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(now());
        const QTime at = local.time();
        show =
            m_newsroom->addRundown(tr("Breaking news"), local.date(), QTime(at.hour(), at.minute(), at.second()), 1800);
        const QString id = show->id;
        refreshShows();
        // Opens the last entry, where the new show is expected, without running chooseShow. The
        // show is then looked up again by its id, not through the older pointer.
        m_filling = true;
        m_shows->setCurrentIndex(m_shows->count() - 1);
        m_filling = false;
        show = m_newsroom->findRundown(id);
    }
    // Right after the story on air, so the show goes on from there: with index 2 on air it gets 3.
    // With nothing on air, -1 + 1 puts it at the top.
    const int position = indexOfCurrent(*show) + 1;
    News::Story *story =
        m_newsroom->addStory(show, position, tr("BREAKING: %1").arg(headline.left(kBreakingSlugLength)),
                             m_newsroom->myName());
    const QString id = story->id;
    story->kind = QStringLiteral("breaking");
    story->headline = headline;
    // Without words the anchor gets the headline to read, so the prompter is not empty. The slug
    // is cut to kBreakingSlugLength, but story->headline keeps the full line.
    story->script = words.trimmed().isEmpty() ? headline : words.trimmed();
    m_newsroom->addHeadline(headline, tr("Breaking news"));
    // Approved at once, since the person at the dialog has already decided to go on air. The story
    // is found again by its id after the headline was added.
    m_newsroom->setStoryStatus(m_newsroom->findStory(id), QStringLiteral("approved"), m_newsroom->myName());
    if (breakingNews)
        breakingNews(headline, strapOnAir, toTicker);
    // Comes after the fields are filled, because takeStory hands a copy of the story to storyToAir
    // and later changes would not reach that copy.
    takeStory(id);
    // The correspondents' lines follow a breaking story.
    if (auto *tabs = qobject_cast<QTabWidget *>(m_editor))
        tabs->setCurrentIndex(kLiveUpdatesTab);
}
