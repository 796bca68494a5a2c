/*
 * Keeps saved mixes, recalls them by hand or when the program scene changes, edits where channels
 * are routed, and draws a channel's equaliser and dynamics curves. The window reaches the mixer
 * through callbacks such as channels, gainOf and setRoutes, which are set from outside and tested
 * before use. A recall applies routes at once and hands the gains to m_glide, which stepGlide
 * advances on its own timer. A second timer drives runTick, which watches the program scene even
 * while the window is hidden and refreshes the open tab. Snapshots and scene bindings live in two
 * JSON objects, written to the database after each change.
 */
#include "studio/ui/sound/mixertoolswindow.h"
#include "studio/sources/sourceids.h"

#include "common/look.h"
#include "studio/app/database.h"
#include "studio/model/studioclock.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The first setting maps snapshot names to mixes and the second maps scene ids to snapshot names,
// both as JSON text. The third is a plain number of milliseconds.
const QString kSnapshotsKey = QStringLiteral("audio/snapshots");
const QString kBindingsKey = QStringLiteral("audio/sceneSnapshots");
const QString kGlideKey = QStringLiteral("audio/snapshotGlideMs");
constexpr int kDefaultGlideMs = 1500;
// The default glide of 1500 ms is thus about 50 steps.
constexpr int kGlideTickMs = 30;
constexpr int kTickMs = 100;
// Largest fall of the level dot for one showLevel call; at one call per 100 ms tick this is about
// 15 dB a second.
constexpr double kDotFallDb = 1.5;
// The routing matrix's channel names: a long one is shortened, told whole in its tip.
constexpr int kMatrixNamesWidth = 260;
// Stands in for silence, which has no finite level in dB; it lies below the -60 dB at which the
// dot is hidden.
constexpr double kSilentDb = -90;
const QString kMaster = QStringLiteral("master");
const QColor kRed(0xe8, 0x20, 0x2e);
const QColor kAmber(0xf5, 0xa6, 0x23);
const QColor kGreen(0x14, 0xc8, 0x5a);

// Gives an empty object without a database, and also when the setting is missing or is not a JSON
// object, so callers need no error path.
QJsonObject readObject(Database *db, const QString &key)
{
    if (!db)
        return {};
    return QJsonDocument::fromJson(db->setting(key).toString().toUtf8()).object();
}

// Order counts: the same channels in another order are a difference, because table rows follow the
// list.
bool sameNamed(const QList<MixerToolsWindow::Named> &a, const QList<MixerToolsWindow::Named> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].key != b[i].key || a[i].name != b[i].name)
            return false;
    return true;
}

QString frequencyLabel(int hz)
{
    return hz >= 1000 ? QStringLiteral("%1k").arg(hz / 1000) : QString::number(hz);
}

} // namespace

CurveView::CurveView(QWidget *parent)
    : QWidget(parent)
{
    setMinimumHeight(300);
}

CurveView::~CurveView() = default;

// Rises at once but falls by at most 1.5 dB a call, so short peaks stay visible. From -6 dB,
// silence gives -7.5 on the next call, not -90. It only stores the level; the caller asks for the
// repaint.
void CurveView::showLevel(double dbfs)
{
    m_level = std::max(m_level - kDotFallDb, dbfs);
}

void CurveView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), LookColors::deep);
    const int w = width();
    const int h = height();
    // The dynamics panel is a square of about a third of the width, limited by the height; the
    // equaliser takes the rest. At 900 by 400 the side is min(296, 392) = 296 and the equaliser is
    // 900 - 296 - 20 = 584 wide.
    const int side = std::max(1, std::min((w - 12) / 3, h - 8));
    const QRect eqPanel(4, 4, std::max(1, w - side - 20), h - 8);
    const QRect dynPanel(eqPanel.right() + 12, 4, side, side);
    const QFont axisFont = uiFont(9, 400, 0.3);
    QColor grid(Qt::white);
    grid.setAlpha(18);

    auto box = [&](const QRect &r, const QString &title) {
        p.setPen(LookColors::line);
        p.setBrush(QColor(0x0a, 0x0a, 0x0c));
        p.drawRect(r);
        p.setFont(uiFont(10, 600, 1.5));
        p.setPen(LookColors::muted);
        p.drawText(r.adjusted(8, 4, 0, 0), Qt::AlignLeft | Qt::AlignTop, title);
    };

    // Equaliser panel.
    box(eqPanel, tr("EQUALIZER"));
    const QRectF plot = QRectF(eqPanel).adjusted(34, 22, -10, -20);
    // Three decades, 20 Hz to 20 kHz, span the plot, so 200 Hz falls at one third of the width.
    // The sampling loop below inverts this formula and has to match it.
    auto xOf = [&](double f) { return plot.left() + plot.width() * std::log10(f / 20.0) / 3.0; };
    // The plot's edges are +18 and -18 dB with 0 in the middle; the curve is clamped to them so
    // that it stays inside the panel.
    auto yOf = [&](double db) { return plot.center().y() - plot.height() / 2 * (db / 18.0); };
    p.setFont(axisFont);
    for (int f : {50, 100, 200, 500, 1000, 2000, 5000, 10000}) {
        p.setPen(QPen(grid, 1));
        p.drawLine(QPointF(xOf(f), plot.top()), QPointF(xOf(f), plot.bottom()));
        p.setPen(LookColors::muted);
        p.drawText(QRectF(xOf(f) - 20, plot.bottom() + 2, 40, 14), Qt::AlignCenter, frequencyLabel(f));
    }
    for (int db : {-18, -12, -6, 0, 6, 12, 18}) {
        QColor c = grid;
        c.setAlpha(db == 0 ? 50 : 18);
        p.setPen(QPen(c, 1));
        p.drawLine(QPointF(plot.left(), yOf(db)), QPointF(plot.right(), yOf(db)));
        p.setPen(LookColors::muted);
        p.drawText(QRectF(eqPanel.left() + 2, yOf(db) - 7, 28, 14), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(db));
    }
    QPainterPath curve;
    QPainterPath area;
    // The area starts and ends on the 0 dB line, so the fill covers what lies between the curve
    // and a flat response, for boosts and cuts alike.
    area.moveTo(plot.left(), yOf(0));
    for (double i = 0; i <= plot.width(); i += 2) {
        const double f = 20.0 * std::pow(10.0, 3.0 * i / plot.width());
        const double y = std::clamp(yOf(channelResponseDb(m_fx, f)), plot.top(), plot.bottom());
        const QPointF pt(plot.left() + i, y);
        if (i == 0)
            curve.moveTo(pt);
        else
            curve.lineTo(pt);
        area.lineTo(pt);
    }
    area.lineTo(plot.right(), yOf(0));
    area.closeSubpath();
    QColor fill = kAmber;
    fill.setAlpha(40);
    p.fillPath(area, fill);
    p.setPen(QPen(kAmber, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
    // Switched-off processing alone is not enough for this note: eqActive must be false as well,
    // since otherwise the curve above need not be flat.
    if (!m_fx.on && !eqActive(m_fx)) {
        p.setPen(LookColors::muted);
        p.drawText(QRectF(plot.left(), plot.center().y() - 34, plot.width(), 20), Qt::AlignCenter,
                   tr("Processing is off on this channel: the sound passes flat."));
    }

    // Dynamics panel.
    box(dynPanel, tr("DYNAMICS"));
    const QRectF dp = QRectF(dynPanel).adjusted(30, 22, -10, -22);
    // Both axes run from -60 to 0 dB, input to the right and output upwards, so -30 dB is halfway
    // along either one.
    auto dx = [&](double db) { return dp.left() + dp.width() * (db + 60) / 60.0; };
    auto dy = [&](double db) { return dp.bottom() - dp.height() * (db + 60) / 60.0; };
    p.setFont(axisFont);
    for (int db : {-60, -48, -36, -24, -12, 0}) {
        p.setPen(QPen(grid, 1));
        p.drawLine(QPointF(dx(db), dp.top()), QPointF(dx(db), dp.bottom()));
        p.drawLine(QPointF(dp.left(), dy(db)), QPointF(dp.right(), dy(db)));
        p.setPen(LookColors::muted);
        p.drawText(QRectF(dx(db) - 14, dp.bottom() + 2, 28, 14), Qt::AlignCenter, QString::number(db));
        p.drawText(QRectF(dynPanel.left() + 2, dy(db) - 7, 24, 14), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(db));
    }
    QColor unity(Qt::white);
    unity.setAlpha(40);
    p.setPen(QPen(unity, 1, Qt::DashLine));
    // The dashed diagonal is where output equals input; the distance of the curve from it is the
    // change in level.
    p.drawLine(QPointF(dx(-60), dy(-60)), QPointF(dx(0), dy(0)));
    QPainterPath transfer;
    // 241 points, 0.25 dB apart, cover -60 to 0 inclusive. The output is clamped to the same range
    // to stay in the panel.
    for (int i = 0; i <= 240; ++i) {
        const double x = -60 + i * 0.25;
        const QPointF pt(dx(x), dy(std::clamp(dynamicsTransfer(m_fx, x), -60.0, 0.0)));
        if (i == 0)
            transfer.moveTo(pt);
        else
            transfer.lineTo(pt);
    }
    p.setPen(QPen(kAmber, 2));
    p.drawPath(transfer);
    // The value of comp is the input level in dB above which the dot turns red; 0 or more counts
    // as no compression, and then neither the marker nor the red dot appears.
    const bool compressing = m_fx.on && m_fx.comp < 0;
    if (compressing) {
        p.setPen(QPen(kRed, 1, Qt::DotLine));
        p.drawLine(QPointF(dx(m_fx.comp), dp.top()), QPointF(dx(m_fx.comp), dp.bottom()));
    }
    if (m_level > -60) {
        // Input above 0 dB is drawn at the right edge. The dot takes its height from the same
        // transfer function as the curve, so it rides on it: with comp at -20, an input of -12 is
        // red and one of -26 is green.
        const double input = std::min(m_level, 0.0);
        p.setPen(Qt::NoPen);
        p.setBrush(compressing && input > m_fx.comp ? kRed : kGreen);
        p.drawEllipse(QPointF(dx(input), dy(std::clamp(dynamicsTransfer(m_fx, input), -60.0, 0.0))), 6, 6);
    }
}

// Builds the three pages, then connects signals, then starts the tick timer. The order matters:
// the glide time is set and the tabs are added before their signals are connected, so building the
// window neither writes the setting back nor runs a tick.
MixerToolsWindow::MixerToolsWindow(Database *database, QWidget *parent)
    : QDialog(parent),
      m_database(database),
      m_clock(StudioClock::system())
{
    setObjectName(QStringLiteral("mixertoolswindow"));
    setWindowTitle(tr("Mixer tools"));
    resize(980, 600);
    m_snapshots = readObject(database, kSnapshotsKey);
    m_bindings = readObject(database, kBindingsKey);
    // Older snapshots keyed a camera's channel by its full address, key and passphrase included.
    bool clear = false;
    for (auto it = m_snapshots.begin(); it != m_snapshots.end(); ++it) {
        QJsonObject snapshot = it.value().toObject();
        // Both parts of a snapshot are keyed by channel, so both are converted. The settings are
        // written again only if some key really changed.
        for (const char *part : {"gains", "routes"}) {
            const QJsonObject stored = snapshot.value(QLatin1String(part)).toObject();
            if (const QJsonObject shown = byPublicIds(stored); shown != stored) {
                snapshot.insert(QLatin1String(part), shown);
                clear = true;
            }
        }
        it.value() = snapshot;
    }
    if (clear)
        writeSettings();

    auto *outer = new QVBoxLayout(this);
    m_tabs = new QTabWidget;
    outer->addWidget(m_tabs);

    // Snapshots.
    auto *snapPage = new QWidget;
    auto *snapRow = new QHBoxLayout(snapPage);
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(tr("Saved mixes: faders, mutes and where each channel goes.")));
    m_list = new QListWidget;
    left->addWidget(m_list, 1);
    auto *buttons = new QHBoxLayout;
    auto *save = new QPushButton(tr("Save current mix..."));
    auto *recall = new QPushButton(tr("Recall"));
    // Makes Recall the button that Enter presses in this dialog.
    recall->setDefault(true);
    auto *remove = new QPushButton(tr("Delete"));
    buttons->addWidget(save);
    buttons->addWidget(recall);
    buttons->addWidget(remove);
    left->addLayout(buttons);
    auto *glideRow = new QHBoxLayout;
    glideRow->addWidget(new QLabel(tr("Faders glide to the new mix in")));
    m_glideMs = new QSpinBox;
    m_glideMs->setRange(0, 10000);
    m_glideMs->setSingleStep(250);
    m_glideMs->setSuffix(tr(" ms"));
    m_glideMs->setValue(database ? database->setting(kGlideKey, kDefaultGlideMs).toInt() : kDefaultGlideMs);
    glideRow->addWidget(m_glideMs);
    glideRow->addStretch();
    left->addLayout(glideRow);
    snapRow->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(tr("Sound follows the picture: when a scene goes on air, its mix is recalled.")));
    m_sceneTable = new QTableWidget(0, 2);
    m_sceneTable->setHorizontalHeaderLabels({tr("Scene"), tr("Mix")});
    m_sceneTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_sceneTable->verticalHeader()->hide();
    right->addWidget(m_sceneTable, 1);
    snapRow->addLayout(right, 1);
    // The tab order is fixed by these addTab calls: Snapshots 0, Routing matrix 1, Curves 2. The
    // code in runTick compares against these numbers.
    m_tabs->addTab(snapPage, tr("Snapshots"));

    // Routing matrix.
    auto *matrixPage = new QWidget;
    auto *matrixBox = new QVBoxLayout(matrixPage);
    matrixBox->addWidget(new QLabel(
        tr("Where each channel goes. A channel can go to the broadcast, to bus A, to bus B, in any combination.")));
    m_matrix = new QTableWidget(0, 3);
    m_matrix->setHorizontalHeaderLabels({tr("Broadcast"), tr("Bus A"), tr("Bus B")});
    m_matrix->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_matrix->verticalHeader()->setMaximumWidth(kMatrixNamesWidth);
    m_matrix->setEditTriggers(QAbstractItemView::NoEditTriggers);
    matrixBox->addWidget(m_matrix, 1);
    m_matrixEmpty = new QLabel(tr("No channels yet: add a microphone, or a scene with a source that has sound."));
    m_matrixEmpty->setStyleSheet(QStringLiteral("color: %1;").arg(palette().color(QPalette::PlaceholderText).name()));
    matrixBox->addWidget(m_matrixEmpty);
    m_tabs->addTab(matrixPage, tr("Routing matrix"));

    // Curves.
    auto *curvesPage = new QWidget;
    auto *curvesBox = new QVBoxLayout(curvesPage);
    auto *channelRow = new QHBoxLayout;
    channelRow->addWidget(new QLabel(tr("Channel")));
    m_curveChannel = new QComboBox;
    m_curveChannel->setMinimumWidth(260);
    channelRow->addWidget(m_curveChannel);
    channelRow->addStretch();
    curvesBox->addLayout(channelRow);
    m_curves = new CurveView;
    curvesBox->addWidget(m_curves, 1);
    curvesBox->addWidget(new QLabel(tr("The settings are changed in the Audio Console; here they are drawn. The dot "
                                       "is the channel's sound now: green passes, red is being compressed.")));
    m_tabs->addTab(curvesPage, tr("Curves"));

    connect(save, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QString name =
            QInputDialog::getText(this, tr("Save current mix"), tr("Name"), QLineEdit::Normal, QString(), &ok)
                .trimmed();
        // A cancelled prompt, or a name of nothing but spaces, saves nothing.
        if (ok && !name.isEmpty())
            currentMix(name);
    });
    connect(recall, &QPushButton::clicked, this, [this] {
        if (QListWidgetItem *item = m_list->currentItem())
            recallSnapshot(item->text());
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { recallSnapshot(item->text()); });
    connect(remove, &QPushButton::clicked, this, [this] {
        if (QListWidgetItem *item = m_list->currentItem())
            deleteSnapshot(item->text());
    });
    connect(m_glideMs, &QSpinBox::valueChanged, this, [this](int ms) {
        if (m_database)
            m_database->setSetting(kGlideKey, ms);
    });
    // Sends the whole row as one bit set: Broadcast is 1, Bus A 2, Bus B 4, so Broadcast with Bus
    // B gives 5. While refreshMatrix fills the table, m_updating stops the cells from being sent
    // back as edits.
    connect(m_matrix, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (m_updating || !setRoutes)
            return;
        const int row = item->row();
        // The channel key travels in the row header's user data, since the visible name need not
        // identify the channel.
        const QString key = m_matrix->verticalHeaderItem(row)->data(Qt::UserRole).toString();
        int bits = 0;
        for (int c = 0; c < 3; ++c)
            if (m_matrix->item(row, c) && m_matrix->item(row, c)->checkState() == Qt::Checked)
                bits |= 1 << c;
        setRoutes(key, bits);
    });
    // Refreshes at once, so that a newly opened tab does not wait up to 100 ms for the next tick.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { runTick(true); });

    m_glideTimer = new QTimer(this);
    m_glideTimer->setInterval(kGlideTickMs);
    connect(m_glideTimer, &QTimer::timeout, this, &MixerToolsWindow::stepGlide);
    m_tickTimer = new QTimer(this);
    m_tickTimer->setInterval(kTickMs);
    connect(m_tickTimer, &QTimer::timeout, this, &MixerToolsWindow::tick);
    m_tickTimer->start();
    refreshSnapshotList();
}

MixerToolsWindow::~MixerToolsWindow() = default;

// A null clock selects the system one, so m_clock can be used without a check. Glide start and
// step times both come from it and must be on the same time scale.
void MixerToolsWindow::setClock(std::shared_ptr<const StudioClock> clock)
{
    m_clock = clock ? std::move(clock) : StudioClock::system();
}

// Goes through the spin box, which limits the value to 0..10000 and stores a changed value through
// its signal.
void MixerToolsWindow::setGlideMs(int ms)
{
    m_glideMs->setValue(ms);
}

void MixerToolsWindow::showTab(int index)
{
    m_tabs->setCurrentIndex(index);
}

QStringList MixerToolsWindow::snapshotNames() const
{
    QStringList names = m_snapshots.keys();
    names.sort();
    return names;
}

// JSON object keys are strings, so the scene id is used in decimal form. An unbound scene gives an
// empty string.
QString MixerToolsWindow::sceneBinding(qint64 sceneId) const
{
    return m_bindings.value(QString::number(sceneId)).toString();
}

// Writes both objects together, so a change to either needs just this one call. Without a database
// the changes last only as long as the window.
void MixerToolsWindow::writeSettings()
{
    if (!m_database)
        return;
    m_database->setSetting(kSnapshotsKey, QString::fromUtf8(QJsonDocument(m_snapshots).toJson(QJsonDocument::Compact)));
    m_database->setSetting(kBindingsKey, QString::fromUtf8(QJsonDocument(m_bindings).toJson(QJsonDocument::Compact)));
}

// Needs all four reading callbacks, otherwise nothing is saved. A snapshot of the same name is
// replaced. A channel at -6 dB, unmuted, with routes 5 is kept as [-6, false] under "gains" and 5
// under "routes".
void MixerToolsWindow::currentMix(const QString &name)
{
    if (!channels || !gainOf || !isMuted || !routesOf)
        return;
    QJsonObject gains;
    QJsonObject routeBits;
    // Kept by public id: a camera's stream key or passphrase is not stored.
    for (const Named &c : channels()) {
        gains.insert(publicCaptureId(c.key), QJsonArray{gainOf(c.key), isMuted(c.key)});
        routeBits.insert(publicCaptureId(c.key), routesOf(c.key));
    }
    m_snapshots.insert(name, QJsonObject{{QStringLiteral("gains"), gains}, {QStringLiteral("routes"), routeBits}});
    writeSettings();
    refreshSnapshotList();
    refreshSceneTable();
}

// An empty name removes the binding. The scene table is not rebuilt here, because the call can
// come from a combo box inside it, which a rebuild would remove while its signal is still being
// handled.
void MixerToolsWindow::bindScene(qint64 sceneId, const QString &name)
{
    if (name.isEmpty())
        m_bindings.remove(QString::number(sceneId));
    else
        m_bindings.insert(QString::number(sceneId), name);
    writeSettings();
}

void MixerToolsWindow::deleteSnapshot(const QString &name)
{
    if (!m_snapshots.contains(name))
        return;
    m_snapshots.remove(name);
    // Bindings to the deleted mix go with it. The loop runs over a copy of the keys, so removing
    // entries does not disturb it.
    for (const QString &scene : m_bindings.keys())
        if (m_bindings.value(scene).toString() == name)
            m_bindings.remove(scene);
    writeSettings();
    refreshSnapshotList();
    refreshSceneTable();
}

// Does nothing for an unknown name. Routes change at once, while gains glide from their present
// values, so a recall during another glide carries on from where the faders are.
void MixerToolsWindow::recallSnapshot(const QString &name)
{
    QJsonObject snapshot = m_snapshots.value(name).toObject();
    if (snapshot.isEmpty() || !setGain || !setMuted || !gainOf || !isMuted)
        return;
    // Snapshots are stored under public ids, but the callbacks expect the channels' own keys, so
    // both parts are mapped back using the current channel list.
    if (channels) {
        QStringList keys;
        for (const Named &c : channels())
            keys << c.key;
        for (const char *part : {"gains", "routes"})
            snapshot.insert(QLatin1String(part), byCaptureIds(snapshot.value(QLatin1String(part)).toObject(), keys));
    }
    if (setRoutes) {
        const QHash<QString, int> bits = snapshotRoutes(snapshot);
        for (auto it = bits.cbegin(); it != bits.cend(); ++it)
            setRoutes(it.key(), it.value());
    }
    // Drops the earlier glide together with its pending mutes. The loop below decides the mutes
    // afresh from the current state.
    m_glide.clear();
    QHash<QString, MixGlide::Span> spans;
    QSet<QString> muteAtEnd;
    const QHash<QString, MixSnapshotEntry> gains = snapshotGains(snapshot);
    for (auto it = gains.cbegin(); it != gains.cend(); ++it) {
        const bool mutedNow = isMuted(it.key());
        // Unmuted first, so the channel is heard fading in; muted at the end.
        if (!it->muted && mutedNow)
            setMuted(it.key(), false);
        else if (it->muted && !mutedNow)
            muteAtEnd.insert(it.key());
        spans.insert(it.key(), {gainOf(it.key()), it->gainDb});
    }
    const int duration = m_glideMs->value();
    m_glide.start(std::move(spans), std::move(muteAtEnd), m_clock->steadyMillis(), duration);
    m_glideTimer->stop();
    // The first step runs right away. With a duration of 0 the timer is not started, so this is
    // the only step.
    stepGlide();
    if (duration > 0 && m_glide.running())
        m_glideTimer->start();
    // The new routes were sent past the table, so its check marks are read again.
    refreshMatrix();
}

bool MixerToolsWindow::gliding() const
{
    return m_glide.running();
}

void MixerToolsWindow::stepGlide()
{
    // If the callbacks have been withdrawn the glide is dropped, since it could no longer reach
    // the mixer.
    if (!setGain || !setMuted) {
        m_glide.clear();
        m_glideTimer->stop();
        return;
    }
    // A true result from step ends the glide, so the timer is stopped until the next recall.
    if (m_glide.step(m_clock->steadyMillis(), setGain, setMuted))
        m_glideTimer->stop();
}

void MixerToolsWindow::tick()
{
    runTick(false);
}

void MixerToolsWindow::runTick(bool tabChange)
{
    if (programSceneId) {
        const qint64 id = programSceneId();
        // Acts on a change of scene, not on its presence, so faders moved by hand during a scene
        // are left alone. While m_lastProgram is negative the id is only remembered. Going from
        // scene 3 to scene 7 recalls the mix bound to 7; without a binding the mix stays.
        if (m_lastProgram >= 0 && id != m_lastProgram) {
            const QString name = sceneBinding(id);
            if (!name.isEmpty())
                recallSnapshot(name);
        }
        m_lastProgram = id;
    }
    // Everything below only feeds the display, so a hidden window skips it; following the scene
    // above must go on regardless.
    if (!isVisible() && !tabChange)
        return;
    if (m_tabs->currentIndex() == 2 && channels && fxOf && levelOf) {
        const QList<Named> list = channels();
        bool same = list.size() == m_curveChannel->count();
        for (qsizetype i = 0; same && i < list.size(); ++i)
            same = m_curveChannel->itemData(int(i)).toString() == list[i].key
                && m_curveChannel->itemText(int(i)) == list[i].name;
        // The box is refilled only when the list differs, since refilling on each tick would
        // disturb an operator choosing from it. The selection is restored by key; if that channel
        // is gone, the first one is taken.
        if (!same) {
            const QString selected = m_curveChannel->currentData().toString();
            const QSignalBlocker block(m_curveChannel);
            m_curveChannel->clear();
            for (const Named &c : list)
                m_curveChannel->addItem(c.name, c.key);
            m_curveChannel->setCurrentIndex(std::max(0, m_curveChannel->findData(selected)));
        }
        const QString key = m_curveChannel->currentData().toString();
        if (!key.isEmpty()) {
            m_curves->setSettings(fxOf(key));
            const float level = levelOf(key);
            // Converts linear amplitude to dB: 0.5 gives about -6. Values up to 0.0001, which is
            // -80 dB, count as silence, and this also keeps zero away from the logarithm.
            m_curves->showLevel(level > 0.0001f ? 20.0 * std::log10(level) : kSilentDb);
            m_curves->update();
        }
    }
    // Rebuilds the rows only when channel keys, names or order change, so the cells are not
    // replaced under the operator's mouse ten times a second.
    if (m_tabs->currentIndex() == 1 && channels && !sameNamed(matrixChannels(), m_matrixShown))
        refreshMatrix();
}

// Ticks skip the display while the window is hidden, so the lists are brought up to date when it
// appears.
void MixerToolsWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    refreshSnapshotList();
    refreshSceneTable();
    refreshMatrix();
}

void MixerToolsWindow::refreshSnapshotList()
{
    // The selected name is copied first, because clear deletes the items. A name that no longer
    // exists leaves nothing selected.
    const QString selected = m_list->currentItem() ? m_list->currentItem()->text() : QString();
    m_list->clear();
    for (const QString &name : snapshotNames()) {
        m_list->addItem(name);
        if (name == selected)
            m_list->setCurrentRow(m_list->count() - 1);
    }
}

void MixerToolsWindow::refreshSceneTable()
{
    // Removing all rows first also discards the old combo boxes, and leaves the table empty when
    // there is no scenes callback.
    m_sceneTable->setRowCount(0);
    if (!scenes)
        return;
    const QList<SceneItem> list = scenes();
    m_sceneTable->setRowCount(int(list.size()));
    const QStringList names = snapshotNames();
    for (int row = 0; row < list.size(); ++row) {
        auto *item = new QTableWidgetItem(list[row].name);
        item->setFlags(Qt::ItemIsEnabled);
        m_sceneTable->setItem(row, 0, item);
        auto *box = new QComboBox;
        box->addItem(tr("— keep the mix as it is —"), QString());
        for (const QString &name : names)
            box->addItem(name, name);
        // A scene with no binding, or one whose name is not in the list, gives -1 from findData
        // and so shows the first entry, which carries an empty name and therefore unbinds when
        // chosen.
        box->setCurrentIndex(std::max(0, box->findData(sceneBinding(list[row].id))));
        // The id is copied for the handler because the list is local and gone by the time the box
        // is used.
        const qint64 id = list[row].id;
        connect(box, &QComboBox::activated, this,
                [this, id, box](int index) { bindScene(id, box->itemData(index).toString()); });
        m_sceneTable->setCellWidget(row, 1, box);
    }
}

// The master is left out here, so it gets no row in the matrix, although snapshots store it if
// channels lists it.
QList<MixerToolsWindow::Named> MixerToolsWindow::matrixChannels() const
{
    QList<Named> out;
    if (!channels)
        return out;
    for (const Named &c : channels())
        if (c.key != kMaster)
            out.append(c);
    return out;
}

void MixerToolsWindow::refreshMatrix()
{
    if (!channels || !routesOf)
        return;
    m_updating = true;
    // The list shown is remembered so that runTick can tell when the rows are out of date.
    m_matrixShown = matrixChannels();
    m_matrix->setRowCount(int(m_matrixShown.size()));
    for (int row = 0; row < m_matrixShown.size(); ++row) {
        const Named &c = m_matrixShown[row];
        auto *header = new QTableWidgetItem(c.name);
        header->setData(Qt::UserRole, c.key);
        header->setToolTip(c.name);
        m_matrix->setVerticalHeaderItem(row, header);
        const int bits = routesOf(c.key);
        for (int col = 0; col < 3; ++col) {
            auto *cell = new QTableWidgetItem;
            cell->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            cell->setTextAlignment(Qt::AlignCenter);
            // Reads the bits in the order in which the itemChanged handler writes them: 5 checks
            // Broadcast and Bus B and leaves Bus A clear.
            cell->setCheckState(bits & (1 << col) ? Qt::Checked : Qt::Unchecked);
            m_matrix->setItem(row, col, cell);
        }
    }
    m_matrixEmpty->setVisible(m_matrixShown.isEmpty());
    m_updating = false;
}
