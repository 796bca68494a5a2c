/*
 * Polls the studio through provider functions and shows the answers on three clocks and two grids
 * of scene buttons. The timer, the window's showing and a router press all lead to refresh(),
 * which also compares the answers with the last remembered ones and turns each difference into a
 * row of the log table. That table is the log itself: Clear empties it, and the CSV is read back
 * from its cells. A take can also be reported directly through noteProgramScene(), which shares
 * the remembered scene with refresh() so that one take gives one row.
 */
#include "studio/ui/onair/mastercontrolwindow.h"
#include "common/openfailure.h"
#include "studio/ui/widgets/clocktext.h"

#include "common/look.h"
#include "studio/model/studioclock.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QTimer>

namespace {

// Live and recording changes are found only by this poll, so a state that flips and flips back
// between two refreshes leaves no row.
constexpr int kRefreshMs = 250;
constexpr int kRouterColumns = 6;
const QColor kRed(232, 32, 46);
const QColor kGreen(20, 200, 90);

// A look colour that is not valid gives way to the fixed red, green and blue passed beside it.
QColor lookColor(const QColor &color, int r, int g, int b)
{
    return color.isValid() ? color : QColor(r, g, b);
}

} // namespace

LedClock::LedClock(const QString &caption, const QColor &colour, QWidget *parent)
    : QWidget(parent),
      m_caption(caption),
      m_colour(colour)
{
    setMinimumSize(200, 92);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

LedClock::~LedClock() = default;

void LedClock::setText(const QString &text)
{
    // refresh() sends the text four times a second while it mostly stays the same, so an equal
    // text costs no repaint.
    if (text == m_text)
        return;
    m_text = text;
    update();
}

void LedClock::setColour(const QColor &colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

// Draws the text twice in the same rectangle: first dim with every digit turned into 8, then in
// full colour on top, so the unlit segments show around the lit ones. The two line up because
// Consolas gives every character the same width.
void LedClock::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(lookColor(LookColors::line, 70, 70, 76), 1));
    p.setBrush(QColor(6, 6, 7));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.setFont(uiFont(11, 600, 2));
    p.setPen(lookColor(LookColors::muted, 146, 146, 152));
    p.drawText(QRect(0, 6, width(), 16), Qt::AlignCenter, m_caption);
    const QRect digits(8, 22, width() - 16, height() - 28);
    QFont font(QStringLiteral("Consolas"));
    font.setBold(true);
    // The size is fitted to "88:88:88" and not to the current text, so the digits keep their size
    // as the time runs. It falls from 60 in steps of 2 until both width and height fit.
    int size = 60;
    for (; size > 16; size -= 2) {
        font.setPixelSize(size);
        const QFontMetrics m(font);
        if (m.horizontalAdvance(QStringLiteral("88:88:88")) <= digits.width() && m.ascent() <= digits.height())
            break;
    }
    // If nothing fitted, the loop ends at 16 without having set that size, so it is set here.
    font.setPixelSize(size);
    p.setFont(font);
    QString unlit = m_text;
    for (QChar &c : unlit)
        if (c.isDigit())
            c = QLatin1Char('8');
    // An alpha of 28 out of 255 leaves about a ninth of the colour.
    QColor dim = m_colour;
    dim.setAlpha(28);
    p.setPen(dim);
    p.drawText(digits, Qt::AlignCenter, unlit);
    p.setPen(m_colour);
    p.drawText(digits, Qt::AlignCenter, m_text);
}

MasterControlWindow::MasterControlWindow(QWidget *parent)
    : QDialog(parent),
      m_clock(StudioClock::system())
{
    setObjectName(QStringLiteral("mastercontrolwindow"));
    setWindowTitle(tr("Master control"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(1100, 680);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    auto *clocks = new QHBoxLayout;
    clocks->setSpacing(10);
    // refresh() addresses the clocks by index: 0 the time of day, 1 the time on air, 2 the
    // countdown. Their order here must match it.
    m_clocks[0] = new LedClock(tr("TIME"), QColor(60, 230, 110), this);
    m_clocks[1] = new LedClock(tr("ON AIR"), lookColor(LookColors::muted, 146, 146, 152), this);
    m_clocks[2] = new LedClock(tr("TO NEXT EVENT"), QColor(255, 176, 40), this);
    for (LedClock *c : m_clocks)
        clocks->addWidget(c);
    layout->addLayout(clocks);
    m_nextEvent = new QLabel(this);
    m_nextEvent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_nextEvent->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(m_nextEvent);

    auto *cards = new QHBoxLayout;
    cards->setSpacing(10);
    QBoxLayout *routerLayout = nullptr;
    QFrame *router = makeCard(tr("Router"), &routerLayout);
    auto rowLabel = [this](const QString &text, const QColor &color) {
        auto *label = new QLabel(text, this);
        label->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(color.name()));
        return label;
    };
    routerLayout->addWidget(rowLabel(tr("PROGRAM"), kRed));
    m_programGrid = new QGridLayout;
    m_programGrid->setSpacing(4);
    routerLayout->addLayout(m_programGrid);
    routerLayout->addSpacing(8);
    routerLayout->addWidget(rowLabel(tr("PREVIEW"), kGreen));
    m_previewGrid = new QGridLayout;
    m_previewGrid->setSpacing(4);
    // The key of the scene on Program, and the one in Preview, stand pressed: the choice in force.
    for (QButtonGroup **group : {&m_programGroup, &m_previewGroup}) {
        *group = new QButtonGroup(this);
        (*group)->setExclusive(false);
    }
    routerLayout->addLayout(m_previewGrid);
    routerLayout->addStretch(1);
    cards->addWidget(router, 3);

    QBoxLayout *logLayout = nullptr;
    QFrame *logCard = makeCard(tr("As-run log"), &logLayout);
    m_log = new QTableWidget(0, 2, this);
    m_log->setHorizontalHeaderLabels({tr("Time"), tr("What happened")});
    m_log->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_log->horizontalHeader()->setStretchLastSection(true);
    m_log->verticalHeader()->hide();
    m_log->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_log->setSelectionBehavior(QAbstractItemView::SelectRows);
    logLayout->addWidget(m_log, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *clear = new QPushButton(tr("Clear"), this);
    // Only the rows go; the remembered states stay, so the next refresh logs no second "Studio
    // started" and no change that was already logged.
    connect(clear, &QPushButton::clicked, this, [this] { m_log->setRowCount(0); });
    auto *save = new QPushButton(tr("Save log..."), this);
    connect(save, &QPushButton::clicked, this, &MasterControlWindow::saveLog);
    buttons->addWidget(clear);
    buttons->addWidget(save);
    logLayout->addLayout(buttons);
    cards->addWidget(logCard, 2);
    layout->addLayout(cards, 1);

    // The timer starts with the window object and is not tied to its visibility, so the log also
    // grows while the window is hidden. Until the providers are set, each tick returns early.
    auto *timer = new QTimer(this);
    timer->setInterval(kRefreshMs);
    connect(timer, &QTimer::timeout, this, &MasterControlWindow::refresh);
    timer->start();
}

MasterControlWindow::~MasterControlWindow() = default;

void MasterControlWindow::setClock(std::shared_ptr<const StudioClock> clock)
{
    // A null clock falls back to the system one, because now() uses m_clock without a check.
    m_clock = clock ? std::move(clock) : StudioClock::system();
}

QDateTime MasterControlWindow::now() const
{
    return m_clock->localNow();
}

void MasterControlWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Without this the window could open on values up to one tick old.
    refresh();
}

// The time is taken when the row is added and kept as text, and the CSV later repeats that text
// unchanged.
void MasterControlWindow::addLogEntry(const QString &what)
{
    const int row = m_log->rowCount();
    m_log->insertRow(row);
    m_log->setItem(row, 0, new QTableWidgetItem(now().toString(QStringLiteral("dd.MM HH:mm:ss"))));
    m_log->setItem(row, 1, new QTableWidgetItem(what));
    m_log->scrollToBottom();
}

// Logs a take once, whoever reports it first. If scene 5 was on air and 7 is reported here, the
// row is added and 7 remembered; the next refresh passes 7 again and returns at the first check.
void MasterControlWindow::noteProgramScene(qint64 sceneId)
{
    // Before the first refresh the log has not started: that refresh remembers it.
    if (!m_started || sceneId == m_lastProgram)
        return;
    // The list is asked for afresh, since a take may be reported before refresh() has brought
    // m_scenes up to date. An id that is not in it is logged as "(no scene)".
    const QList<SceneItem> scenes = m_providers.sceneList ? m_providers.sceneList() : m_scenes;
    QString name = tr("(no scene)");
    for (const SceneItem &s : scenes)
        if (s.id == sceneId)
            name = s.name;
    addLogEntry(tr("On air: %1").arg(name));
    m_lastProgram = sceneId;
}

// Rebuilds both grids from nothing. Afterwards m_scenes and the two button lists have the same
// length and order, and refresh() relies on that when it uses one index for all three.
void MasterControlWindow::setScenes(const QList<SceneItem> &scenes)
{
    // Deleting a button also takes it out of its grid and its group; the lists still hold the dead
    // pointers and must be cleared.
    qDeleteAll(m_programButtons);
    qDeleteAll(m_previewButtons);
    m_programButtons.clear();
    m_previewButtons.clear();
    m_scenes = scenes;
    for (int i = 0; i < scenes.size(); ++i) {
        // The label counts from 1, while the press hands the providers the row counted from 0.
        const QString text = QStringLiteral("%1\n%2").arg(i + 1).arg(scenes[i].name);
        auto make = [&](const QString &tip) {
            auto *b = new QPushButton(text, this);
            b->setMinimumHeight(48);
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            b->setToolTip(tip.arg(scenes[i].name));
            b->setCheckable(true);
            return b;
        };
        QPushButton *program = make(tr("Put %1 on air now"));
        QPushButton *preview = make(tr("Put %1 in Preview"));
        // The router shows what the press did at once, not at the next tick.
        connect(program, &QPushButton::clicked, this, [this, i] {
            if (m_providers.putOnAir)
                m_providers.putOnAir(i);
            // The click has already toggled the checkable button. refresh() sets it again from the
            // provider's scene id, so a press that changed nothing springs back.
            refresh();
        });
        connect(preview, &QPushButton::clicked, this, [this, i] {
            if (m_providers.putInPreview)
                m_providers.putInPreview(i);
            refresh();
        });
        // The groups are not exclusive, so refresh() can leave every button up when no scene has
        // the reported id.
        m_programGroup->addButton(program);
        m_previewGroup->addButton(preview);
        // Fills row by row: with six columns, the eighth scene (i = 7) lands in row 1, column 1.
        m_programGrid->addWidget(program, i / kRouterColumns, i % kRouterColumns);
        m_previewGrid->addWidget(preview, i / kRouterColumns, i % kRouterColumns);
        m_programButtons.append(program);
        m_previewButtons.append(preview);
    }
}

QString MasterControlWindow::nextEventText() const
{
    return m_nextEvent->text();
}

// Needs the scene list and both scene ids and does nothing without them; the other providers are
// optional. The buttons must match the scene list before they are styled, and the log comparison
// comes last.
void MasterControlWindow::refresh()
{
    const Providers &p = m_providers;
    if (!p.sceneList || !p.programSceneId || !p.previewSceneId)
        return;
    const QDateTime at = now();
    m_clocks[0]->setText(at.toString(QStringLiteral("HH:mm:ss")));
    const bool live = p.isLive && p.isLive();
    const QString air = p.airTime ? p.airTime() : QString();
    m_clocks[1]->setText(air.isEmpty() ? QStringLiteral("00:00:00") : air);
    m_clocks[1]->setColour(live ? kRed : lookColor(LookColors::muted, 146, 146, 152));

    QDateTime when;
    QString what;
    if (p.nextEvent && p.nextEvent(&when, &what) && when.isValid()) {
        // secsTo() gives whole seconds, so an event 90 seconds ahead is passed on as 90000
        // milliseconds.
        m_clocks[2]->setText(elapsedClockText(at.secsTo(when) * 1000));
        m_nextEvent->setText(tr("Next: %1 — %2").arg(when.toString(QStringLiteral("dd.MM HH:mm")), what));
    } else {
        m_clocks[2]->setText(QStringLiteral("--:--:--"));
        m_nextEvent->setText(tr("Nothing planned in the broadcast calendar."));
    }

    const QList<SceneItem> scenes = p.sceneList();
    // Ids, names and order are all compared, so a rename rebuilds the buttons too. An unchanged
    // list keeps them; rebuilding on each tick would destroy a button while it is being pressed.
    if (scenes != m_scenes)
        setScenes(scenes);
    const qint64 program = p.programSceneId();
    const qint64 preview = p.previewSceneId();
    // A style sheet is set only when it changes: each setting re-polishes the button.
    auto style = [](QPushButton *b, const QString &sheet) {
        if (b->styleSheet() != sheet)
            b->setStyleSheet(sheet);
    };
    for (int i = 0; i < m_scenes.size(); ++i) {
        // setChecked() does not emit clicked(), so showing the state never triggers a take.
        m_programButtons[i]->setChecked(m_scenes[i].id == program);
        m_previewButtons[i]->setChecked(m_scenes[i].id == preview);
        style(m_programButtons[i], m_scenes[i].id == program
                                       ? QStringLiteral("background: %1; color: white; font-weight: bold;").arg(kRed.name())
                                       : QString());
        style(m_previewButtons[i], m_scenes[i].id == preview
                                       ? QStringLiteral("background: %1; color: black; font-weight: bold;").arg(kGreen.name())
                                       : QString());
    }
    const bool recording = p.isRecording && p.isRecording();
    // The first complete refresh only records the starting state. A studio that is already live
    // then gets "Studio started" and no "Live broadcast started".
    if (!m_started) {
        m_started = true;
        m_lastProgram = program;
        m_lastLive = live;
        m_lastRecording = recording;
        addLogEntry(tr("Studio started"));
        return;
    }
    noteProgramScene(program);
    if (live != m_lastLive) {
        addLogEntry(live ? tr("Live broadcast started") : tr("Live broadcast ended"));
        m_lastLive = live;
    }
    if (recording != m_lastRecording) {
        addLogEntry(recording ? tr("Recording started") : tr("Recording stopped"));
        m_lastRecording = recording;
    }
}

QByteArray MasterControlWindow::logCsv() const
{
    // The byte-order mark lets spreadsheet programs recognise the text as UTF-8.
    QByteArray out("\xEF\xBB\xBF");
    out += (tr("Time") + QLatin1Char(';') + tr("What happened")).toUtf8() + '\n';
    for (int row = 0; row < m_log->rowCount(); ++row) {
        const QTableWidgetItem *time = m_log->item(row, 0);
        const QTableWidgetItem *text = m_log->item(row, 1);
        QString what = text ? text->text() : QString();
        // Fields are not quoted, so a semicolon in the text would open a third column: "a;b" is
        // written as "a,b".
        what.replace(QLatin1Char(';'), QLatin1Char(','));
        out += ((time ? time->text() : QString()) + QLatin1Char(';') + what).toUtf8() + '\n';
    }
    return out;
}

bool MasterControlWindow::writeLog(const QString &path, QString *why) const
{
    // Written whole or not at all; LF line ends on every system.
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so each early
    // return leaves an existing log as it was.
    if (!file.open(QIODevice::WriteOnly)) {
        if (why)
            *why = OpenFailure::reason(file, OpenFailure::Way::Write);
        return false;
    }
    const QByteArray bytes = logCsv();
    // A short write skips commit() altogether. The reason is filled in only when the caller passed
    // a place for it.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (why)
            *why = OpenFailure::reason(file, OpenFailure::Way::Write);
        return false;
    }
    return true;
}

void MasterControlWindow::saveLog()
{
    const QString path = QFileDialog::getSaveFileName(
        this, tr("Save log"), QStringLiteral("as-run-%1.csv").arg(now().toString(QStringLiteral("yyyy-MM-dd"))),
        tr("CSV table (*.csv)"));
    // An empty path means the dialog was cancelled, which is not reported as a failure.
    if (path.isEmpty())
        return;
    QString why;
    if (!writeLog(path, &why) && m_status)
        m_status(tr("The as-run log could not be saved to %1: %2").arg(path, why));
}
