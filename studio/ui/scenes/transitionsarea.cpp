// The transitions panel between the monitors: every way of taking Preview
// to Program, fade to black, the T-bar and the clocks.
#include "studio/ui/scenes/transitionsarea.h"
#include "common/unittexts.h"

#include "common/look.h"
#include "studio/app/database.h"
#include "studio/engine/builtinstingers.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/transitionlibrary.h"
#include "studio/model/scene.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/scenes/transitionpicker.h"
#include "studio/ui/widgets/airinfowidget.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A floor only: build() widens the panel when the keys' own minimum widths, the scroll bar and the
// T-bar together need more.
constexpr int kPanelMinWidth = 172;
constexpr int kCutHeight = 32;
constexpr int kKeyHeight = 28;
// In a window too low for the column at those heights.
constexpr int kLowCutHeight = 24;
constexpr int kLowKeyHeight = 23; // room for a slot's name on two lines
constexpr int kLowClockPixels = 15;
constexpr int kLowSpacing = 2;
constexpr int kSpacing = 4;
constexpr int kMargin = 6;
constexpr int kLowMargin = 3;
constexpr int kTbarWidth = 36;
// Slider steps for a whole transition, so a bar value of 250 stands for position 0.25. moveTbar()
// divides by this and the progress handler in build() multiplies by it.
constexpr int kTbarRange = 1000;
constexpr int kClockTickMs = 100;
// Widest line in pixels that slotKeyText() accepts before it turns to smaller letters or a second
// line. It is a fixed budget, not the key's actual width.
constexpr int kSlotTextWidth = 92;
constexpr int kSlotTwoLinePx = 10;
constexpr int kSlotKeyFrame = 6; // a key's border and padding, above and below its lines
constexpr int kLengths[] = {250, 500, 1000, 2000, 3000};

// Ties a word accepted by takeByWord() to the arguments of the take it starts. stingerSlot counts
// from 0, so "stinger2" holds slot 1, and it is -1 for takes without a stinger.
struct TakeWord
{
    const char *word;
    int kind; // the engine's transition kind; -1 cuts
    int stingerSlot;
};

constexpr TakeWord kTakeWords[] = {
    {"cut", -1, -1}, {"fade", 0, -1}, {"move", 1, -1}, {"stinger1", 2, 0}, {"stinger2", 2, 1},
};

// The whole name on a slot key: one line in the panel's letters where it
// fits, else one line in smaller ones, else two lines in those, broken where
// the lines are most even.
QString slotKeyText(QToolButton *key, const QString &whole)
{
    // Drops the small-letter sheet that an earlier, longer name may have left on the key.
    // Otherwise the first measurement would use those letters and a short name would never return
    // to the panel's size.
    key->setStyleSheet(QString());
    key->ensurePolished();
    const int spaces = int(whole.count(QLatin1Char(' ')));
    // A name without a space cannot be broken, so it comes back on one line in the usual letters
    // even when it is wider than the limit.
    if (QFontMetrics(key->font()).horizontalAdvance(whole) <= kSlotTextWidth || spaces == 0)
        return whole;
    key->setStyleSheet(QStringLiteral("QToolButton { font-size: %1px; }").arg(kSlotTwoLinePx));
    QFont small = key->font();
    // Sets the size on the measuring font directly, so the widths below do not depend on the new
    // sheet having reached key->font() yet.
    small.setPixelSize(kSlotTwoLinePx);
    const QFontMetrics fm(small);
    if (fm.horizontalAdvance(whole) <= kSlotTextWidth)
        return whole;
    QString best;
    int bestWidth = 0;
    // Tries a break at each space and keeps the one whose wider line is narrowest. For "Soft Wipe
    // Left" the candidates are "Soft" over "Wipe Left" and "Soft Wipe" over "Left"; if their wider
    // lines measure 46 and 50 pixels, the first wins. On a tie the earlier break stays, since only
    // a smaller width replaces it.
    for (int i = 1; i <= spaces; ++i) {
        const QString first = whole.section(QLatin1Char(' '), 0, i - 1);
        const QString second = whole.section(QLatin1Char(' '), i);
        const int width = std::max(fm.horizontalAdvance(first), fm.horizontalAdvance(second));
        if (best.isEmpty() || width < bestWidth) {
            best = first + QLatin1Char('\n') + second;
            bestWidth = width;
        }
    }
    return best;
}

// A key's height at `usual`, or more where its name's lines need more.
int keyHeightFor(const QToolButton *key, int usual)
{
    // The small size is assumed only for a two-line text, the one case where slotKeyText() inserts
    // a line break. With a line height of 12, two lines need 12 * 2 + 6 = 30, which overrides a
    // usual height of 28.
    QFont font = key->font();
    if (key->text().contains(QLatin1Char('\n')))
        font.setPixelSize(kSlotTwoLinePx);
    const int lines = int(key->text().count(QLatin1Char('\n'))) + 1;
    return std::max(usual, QFontMetrics(font).height() * lines + kSlotKeyFrame);
}

// The first slot's setting names carry no number and the later ones count from 2, giving
// "transition/style", "transition/style2" and "transition/style3". load(), build() and
// appendSettingsValues() share this, so changing it would orphan the stored values.
QString libraryKeySuffix(int slot)
{
    return slot == 0 ? QString() : QString::number(slot + 1);
}

} // namespace

// Finds the first registry entry whose family none of the earlier slots uses. With families A, A,
// B and an earlier style 0, entries 0 and 1 are passed over and 2 is returned. Earlier indexes
// outside the registry are ignored. If each family is taken, the search stops at the last entry.
int defaultLibraryStyle(const QList<int> &earlierStyles)
{
    const QList<TransitionStyle> &registry = transitionRegistry();
    QSet<QString> families;
    for (int s : earlierStyles)
        if (s >= 0 && s < registry.size())
            families.insert(QString::fromLatin1(registry[s].family));
    int d = 0;
    while (d < registry.size() - 1 && families.contains(QString::fromLatin1(registry[d].family)))
        ++d;
    return d;
}

// An invalid variant means nothing is stored, and only then is a default worked out; a stored 0 is
// a real choice and is kept. The result is clamped because a stored index may lie beyond the end
// of the current registry.
int storedLibraryStyle(const QVariant &stored, const QList<int> &earlierStyles)
{
    const int last = int(transitionRegistry().size()) - 1;
    const int style = stored.isValid() ? stored.toInt() : defaultLibraryStyle(earlierStyles);
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow, when the registry is empty.
    return std::clamp(style, 0, std::max(0, last));
}

TransitionsArea::TransitionsArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(services),
      m_host(std::move(host))
{
    m_stingers = {QStringLiteral("builtin:0"), QStringLiteral("builtin:2")};
    // The slot number is ignored here because the arrow's handler has already put it in
    // m_pickerSlot, where the picker's answer looks for it.
    connect(this, &TransitionsArea::transitionPickRequested, this,
            [this](int, int style, int durationMs) { transitionPicker()->showFor(style, durationMs); });
}

// Can run before build(): refreshLibrarySlotButton() returns at once while a slot has no key. The
// slots must be read in order, since the default of each depends on the styles settled before it.
void TransitionsArea::load(Database &db)
{
    m_fadeMs = db.setting(QStringLiteral("transition/fadeMs"), 1000).toInt();
    m_moveMs = db.setting(QStringLiteral("transition/moveMs"), 1000).toInt();
    QList<int> earlierStyles;
    for (int slot = 0; slot < 3; ++slot) {
        const QString suffix = libraryKeySuffix(slot);
        m_libraryMs[size_t(slot)] = db.setting(QStringLiteral("transition/libraryMs") + suffix, 1000).toInt();
        m_libraryStyle[size_t(slot)] =
            storedLibraryStyle(db.setting(QStringLiteral("transition/style") + suffix), earlierStyles);
        // Records the style actually settled on, default or stored, so the next slot's default
        // avoids its family.
        earlierStyles.append(m_libraryStyle[size_t(slot)]);
        refreshLibrarySlotButton(slot);
    }
    const QString stingerDefaults[2] = {QStringLiteral("builtin:0"), QStringLiteral("builtin:2")};
    for (int slot = 0; slot < 2; ++slot) {
        const QString v =
            db.setting(QStringLiteral("transition/stinger%1").arg(slot + 1), stingerDefaults[slot]).toString();
        // Only values with the built-in prefix are accepted from the settings; anything else gives
        // way to the slot's default.
        m_stingers[size_t(slot)] = v.startsWith(QLatin1String("builtin:")) ? v : stingerDefaults[slot];
    }
}

// Writes nothing itself but adds the pairs to the caller's list. The names have to match those
// read in load() and, for the library slots, in build().
void TransitionsArea::appendSettingsValues(QList<QPair<QString, QVariant>> *values) const
{
    values->append({QStringLiteral("transition/fadeMs"), m_fadeMs});
    values->append({QStringLiteral("transition/moveMs"), m_moveMs});
    for (int slot = 0; slot < 3; ++slot) {
        const QString suffix = libraryKeySuffix(slot);
        values->append({QStringLiteral("transition/libraryMs") + suffix, m_libraryMs[size_t(slot)]});
        values->append({QStringLiteral("transition/style") + suffix, m_libraryStyle[size_t(slot)]});
    }
    values->append({QStringLiteral("transition/stinger1"), m_stingers[0]});
    values->append({QStringLiteral("transition/stinger2"), m_stingers[1]});
}

// Makes a key that takes with a fixed kind and a length chosen from its menu. lengthMs points at
// the member that holds the length, and the handlers keep that pointer, so it must stay valid as
// long as the key. Being read at the click, it also picks up a length changed later by load().
QToolButton *TransitionsArea::lengthKey(const QString &text, int kind, int *lengthMs)
{
    auto *b = new QToolButton;
    b->setText(text);
    b->setFixedHeight(kKeyHeight);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setPopupMode(QToolButton::MenuButtonPopup);
    auto *menu = new QMenu(b);
    for (int ms : kLengths) {
        QAction *a = menu->addAction(secondsText(ms / 1000.0, -1));
        a->setCheckable(true);
        a->setData(ms);
        // Choosing a length stores and saves it but starts no take; that needs a click on the key
        // itself.
        connect(a, &QAction::triggered, this, [this, lengthMs, ms] {
            *lengthMs = ms;
            m_host.saveSettings();
        });
    }
    // The check marks are set each time the menu opens, so they follow the current length however
    // it was changed. A stored length outside kLengths, such as 750, leaves all entries unchecked.
    connect(menu, &QMenu::aboutToShow, this, [menu, lengthMs] {
        for (QAction *a : menu->actions())
            a->setChecked(a->data().toInt() == *lengthMs);
    });
    b->setMenu(menu);
    connect(b, &QToolButton::clicked, this, [this, kind, lengthMs] { m_host.takeWithTransition(kind, *lengthMs, 0); });
    return b;
}

// Builds the panel once and fills m_panel, which the other methods work on. Keys, clocks and Fade
// to Black go in the scrolling column, while the T-bar stands beside it and stays in view.
QWidget *TransitionsArea::build()
{
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("transitions"));
    panel->setMinimumWidth(kPanelMinWidth);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    row->setSpacing(6);
    // The keys scroll in a window too low for them even set closer together,
    // rather than squeezing their names or the clocks over each other.
    auto *keys = new QWidget;
    keys->setObjectName(QStringLiteral("transitionKeys"));
    auto *column = new QVBoxLayout(keys);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);
    auto *scroll = new QScrollArea(panel);
    scroll->setObjectName(QStringLiteral("transitionScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea#transitionScroll, QWidget#transitionKeys { background: transparent; }"));
    row->addWidget(scroll, 1);

    column->addStretch();
    auto *clocks = new QVBoxLayout;
    clocks->setContentsMargins(0, 0, 0, 0);
    clocks->setSpacing(0);
    m_panel.liveTimer = new QLabel(QStringLiteral("00:00:00"), panel);
    m_panel.liveTimer->setObjectName(QStringLiteral("liveTimer"));
    m_panel.liveTimer->setAlignment(Qt::AlignCenter);
    m_panel.liveTimer->setToolTip(tr("Time on air, counted from pressing Go Live"));
    m_panel.clock = new QLabel(panel);
    m_panel.clock->setObjectName(QStringLiteral("clock"));
    m_panel.clock->setAlignment(Qt::AlignCenter);
    m_panel.clock->setToolTip(tr("Time of day"));
    clocks->addWidget(m_panel.liveTimer);
    clocks->addWidget(m_panel.clock);
    column->addLayout(clocks);

    auto *cut = new QPushButton(tr("Cut"), panel);
    cut->setObjectName(QStringLiteral("cut"));
    cut->setFixedHeight(kCutHeight);
    connect(cut, &QPushButton::clicked, this, [this] { m_host.cutToProgram(); });
    // The order matters: Cut is first, which fitColumnHeight() relies on for its separate height,
    // then Fade, Move, two stingers at 3 and 4, and the library slots at 5 to 7.
    m_panel.takeKeys = {cut, lengthKey(tr("Fade"), 0, &m_fadeMs), lengthKey(tr("Move"), 1, &m_moveMs)};
    for (int stinger = 0; stinger < 2; ++stinger)
        m_panel.takeKeys.append(makeStingerKey(stinger));
    // Each library slot reads its style after the earlier slots', so a fresh
    // studio offers three different families.
    QList<int> earlier;
    for (int slot = 0; slot < 3; ++slot) {
        const QString suffix = libraryKeySuffix(slot);
        // The library settings are read again here, so the slots are right whether or not load()
        // has run before.
        m_libraryMs[size_t(slot)] = m_services.database->setting(QStringLiteral("transition/libraryMs") + suffix, 1000).toInt();
        m_libraryStyle[size_t(slot)] =
            storedLibraryStyle(m_services.database->setting(QStringLiteral("transition/style") + suffix), earlier);
        earlier.append(m_libraryStyle[size_t(slot)]);
        m_panel.takeKeys.append(buildTransitionSlot(slot));
    }
    for (QWidget *w : std::as_const(m_panel.takeKeys))
        column->addWidget(w);
    // Within the panel now, the slot keys measure their names in its letters.
    for (int slot = 0; slot < 3; ++slot)
        refreshLibrarySlotButton(slot);
    // Done only after the column has taken in the rows. From here on the list serves enabling and
    // sizing, so refreshTakeKeys() disables the slot's key but leaves its arrow usable during a
    // take.
    m_panel.takeKeys[5] = m_panel.libraryKeys[0]; // the slot keys, not their rows
    m_panel.takeKeys[6] = m_panel.libraryKeys[1];
    m_panel.takeKeys[7] = m_panel.libraryKeys[2];

    m_panel.fadeBlack = new QPushButton(tr("Fade to Black"), panel);
    m_panel.fadeBlack->setObjectName(QStringLiteral("fadeBlack"));
    m_panel.fadeBlack->setCheckable(true);
    m_panel.fadeBlack->setFixedHeight(kKeyHeight);
    // Listens to toggled rather than clicked, so that setFadeToBlackKey() reaches the engine
    // through the same path as a click by the operator.
    connect(m_panel.fadeBlack, &QPushButton::toggled, this, [this](bool on) { setFadeToBlack(on); });
    column->addWidget(m_panel.fadeBlack);
    column->addStretch();
    scroll->setWidget(keys);
    scroll->viewport()->setAutoFillBackground(false);

    m_panel.tbar = new QSlider(Qt::Vertical, panel);
    m_panel.tbar->setObjectName(QStringLiteral("tBar"));
    m_panel.tbar->setFixedWidth(kTbarWidth);
    m_panel.tbar->setRange(0, kTbarRange);
    // With no page step, a click in the groove beside the handle does not make the bar jump.
    m_panel.tbar->setPageStep(0);
    m_panel.tbar->setToolTip(tr("Drag to fade by hand into the Preview scene"));
    // sliderMoved reports the handle being dragged, so the automatic movement below does not come
    // back as a manual take.
    connect(m_panel.tbar, &QSlider::sliderMoved, this, &TransitionsArea::moveTbar);
    row->addWidget(m_panel.tbar);

    // The T-bar follows automatic transitions and returns to 0 at their end.
    // The sound of a source that enters or leaves with the take fades with it.
    connect(m_services.engine, &LiveEngine::transitionProgress, this, [this](double position, double audioMix) {
        m_host.followTakeSound(audioMix);
        // During a manual take the bar is the source of the position, so writing the engine's
        // value back would pull it from the operator's hand. The sound above is followed in either
        // case.
        if (m_panel.tbar->isSliderDown() || m_manualTake)
            return;
        const QSignalBlocker block(m_panel.tbar);
        m_panel.tbar->setValue(int(std::lround(position * kTbarRange)));
    });
    connect(m_services.engine, &LiveEngine::transitionFinished, this, [this](bool) {
        // Cleared whatever the signal's argument says, so the next drag starts a new take instead
        // of steering one that is over.
        m_manualTake = false;
        // The blocker keeps this reset from reaching moveTbar() if the handle is still held down.
        const QSignalBlocker block(m_panel.tbar);
        m_panel.tbar->setValue(0);
    });

    auto *tick = new QTimer(this);
    connect(tick, &QTimer::timeout, this, &TransitionsArea::showPanelClocks);
    // Ten ticks a second for clocks that show whole seconds, so a new second appears about a tenth
    // late at most rather than up to a whole one.
    tick->start(kClockTickMs);
    showPanelClocks();
    // The keys keep their texts whole: a longer translation widens the panel,
    // with room for the scroll bar beside them.
    scroll->setMinimumWidth(keys->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width());
    panel->setMinimumWidth(std::max(kPanelMinWidth, row->minimumSize().width()));
    m_panel.frame = panel;
    m_panel.column = column;
    // Installed last, because the resize it watches for leads to fitColumnHeight(), which uses the
    // frame, the column and the keys set above.
    panel->installEventFilter(this);
    return panel;
}

bool TransitionsArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panel.frame && event->type() == QEvent::Resize)
        fitColumnHeight();
    // The resize is only observed, not consumed, so the frame still handles it as usual.
    return QObject::eventFilter(watched, event);
}

// A window too low for the column's keys at their usual height sets them
// lower and closer together, rather than the clocks over each other.
void TransitionsArea::fitColumnHeight()
{
    // The needed height is measured only while the keys have their usual size. Measured in the low
    // state it would come out smaller, the panel would seem high enough again, and the layout
    // would flip back and forth. If 420 is needed and the frame has 400, the keys stay low until
    // it reaches 420.
    if (!m_panel.low)
        m_panel.fullHeight = m_panel.column->minimumSize().height() + 2 * kMargin;
    const bool low = m_panel.frame->height() < m_panel.fullHeight;
    // Heights, style sheets and margins are touched only when the state changes, not on each step
    // of a resize.
    if (low == m_panel.low)
        return;
    m_panel.low = low;
    const int key = low ? kLowKeyHeight : kKeyHeight;
    for (QWidget *w : std::as_const(m_panel.takeKeys))
        w->setFixedHeight(w == m_panel.takeKeys.constFirst() ? (low ? kLowCutHeight : kCutHeight) : key);
    // Has to follow the loop above, which gave the slot keys the plain height. This raises those
    // with two-line names again and brings their arrows to the same height.
    for (int slot = 0; slot < 3; ++slot)
        fitSlotKeyHeight(slot);
    m_panel.fadeBlack->setFixedHeight(key);
    // An empty sheet removes the override, so the clocks return to their usual letters.
    const QString clockFace = low ? QStringLiteral("font-size: %1px;").arg(kLowClockPixels) : QString();
    m_panel.liveTimer->setStyleSheet(clockFace);
    m_panel.clock->setStyleSheet(clockFace);
    m_panel.column->setSpacing(low ? kLowSpacing : kSpacing);
    const int margin = low ? kLowMargin : kMargin;
    m_panel.frame->layout()->setContentsMargins(margin, margin, margin, margin);
}

// Returns a row with the slot's key and its arrow, and registers the key in m_panel.libraryKeys.
// The name is measured here before the row is in the panel, so build() refreshes it again
// afterwards.
QWidget *TransitionsArea::buildTransitionSlot(int slot)
{
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *key = new QToolButton(w);
    key->setFixedHeight(kKeyHeight);
    key->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(key, &QToolButton::clicked, this, [this, slot] { takeLibrary(slot); });
    row->addWidget(key, 1);
    auto *pick = new QToolButton(w);
    pick->setObjectName(QStringLiteral("transitionPick"));
    pick->setIcon(QIcon(QStringLiteral(":/ui/chevron-down.png")));
    pick->setIconSize(QSize(9, 9));
    pick->setFixedSize(20, kKeyHeight);
    pick->setToolTip(tr("Choose a transition"));
    connect(pick, &QToolButton::clicked, this, [this, slot] {
        // The picker's answer carries only a style and a length, so the slot it is meant for is
        // remembered here before the dialog opens.
        m_pickerSlot = slot;
        emit transitionPickRequested(slot, m_libraryStyle[size_t(slot)], m_libraryMs[size_t(slot)]);
    });
    row->addWidget(pick);
    m_panel.libraryKeys[size_t(slot)] = key;
    refreshLibrarySlotButton(slot);
    return w;
}

// The common way to change a slot, used by the picker and by takeByWord(). An unknown slot is
// ignored, the style is kept within the registry and the length is at least 1 ms. Each accepted
// call also saves the settings.
void TransitionsArea::setLibrarySlot(int slot, int style, int durationMs)
{
    if (slot < 0 || slot >= 3)
        return;
    m_libraryStyle[size_t(slot)] = std::clamp(style, 0, int(transitionRegistry().size()) - 1);
    m_libraryMs[size_t(slot)] = std::max(1, durationMs);
    refreshLibrarySlotButton(slot);
    m_host.saveSettings();
}

// The slot must be 0 to 2, as it is used as an index unchecked. The text is set before the height
// is fitted, because the number of lines decides the height.
void TransitionsArea::refreshLibrarySlotButton(int slot)
{
    QToolButton *key = m_panel.libraryKeys[size_t(slot)];
    if (!key)
        return;
    const QList<TransitionStyle> &registry = transitionRegistry();
    const int style = std::clamp(m_libraryStyle[size_t(slot)], 0, int(registry.size()) - 1);
    const QString family = tr(registry[style].family);
    const QString name = tr(registry[style].name);
    const QString whole = QStringLiteral("%1 %2").arg(family, name);
    key->setText(slotKeyText(key, whole));
    key->setToolTip(tr("%1. Click to run it, or choose another from the arrow.").arg(whole));
    fitSlotKeyHeight(slot);
}

// A slot key and its arrow as high as the column's keys, or as its name's two lines need.
void TransitionsArea::fitSlotKeyHeight(int slot)
{
    QToolButton *key = m_panel.libraryKeys[size_t(slot)];
    if (!key)
        return;
    const int height = keyHeightFor(key, m_panel.low ? kLowKeyHeight : kKeyHeight);
    key->setFixedHeight(height);
    // The search starts at the row that holds this key, so it finds this slot's arrow and not
    // those of the other slots. It goes by the object name given in buildTransitionSlot().
    for (QToolButton *pick : key->parentWidget()->findChildren<QToolButton *>(QStringLiteral("transitionPick")))
        pick->setFixedHeight(height);
}

// Returns false without touching the engine if the slot is unknown, no scene is selected or the
// host refuses the take. The null check has to come before canTake(), which needs the scene's
// name.
bool TransitionsArea::takeLibrary(int slot)
{
    const Scene *preview = m_host.selectedScene();
    if (slot < 0 || slot >= 3 || !preview || !m_host.canTake(preview->name))
        return false;
    // Kind 3 is the library transition, which is why the style index goes along; kinds 0 to 2 go
    // through the host's takeWithTransition() instead.
    m_services.engine->startTransition(3, m_libraryMs[size_t(slot)], *preview, QString(), m_libraryStyle[size_t(slot)]);
    return true;
}

// The menu lists the built-in stingers in index order, and entry i is stored as "builtin:i". Both
// handlers depend on that match, so another entry put in the menu would shift the check marks.
QToolButton *TransitionsArea::makeStingerKey(int slot)
{
    auto *b = new QToolButton;
    b->setText(tr("Stinger %1").arg(slot + 1));
    b->setFixedHeight(kKeyHeight);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setPopupMode(QToolButton::MenuButtonPopup);
    auto *menu = new QMenu(b);
    auto *group = new QActionGroup(menu);
    group->setExclusive(true);
    for (int i = 0; i < stingerCount(); ++i) {
        QAction *a = menu->addAction(QCoreApplication::translate("BuiltinStinger", stingerName(i)));
        a->setCheckable(true);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, slot, i] {
            m_stingers[size_t(slot)] = QStringLiteral("builtin:%1").arg(i);
            m_host.refreshInputs();
            m_host.saveSettings();
        });
    }
    connect(menu, &QMenu::aboutToShow, this, [this, menu, slot] {
        const QList<QAction *> actions = menu->actions();
        for (int i = 0; i < actions.size(); ++i)
            actions[i]->setChecked(m_stingers[size_t(slot)] == QStringLiteral("builtin:%1").arg(i));
    });
    b->setMenu(menu);
    connect(b, &QToolButton::clicked, this, [this, slot] { playStinger(slot); });
    return b;
}

// Plays what the slot holds, with the length of the stinger itself rather than a chosen one. The
// return value is the host's, or false for a slot other than 0 and 1.
bool TransitionsArea::playStinger(int stinger)
{
    if (stinger < 0 || stinger > 1)
        return false;
    // A slot that holds no built-in stinger falls back to its default one.
    if (!m_stingers[size_t(stinger)].startsWith(QLatin1String("builtin:")))
        m_stingers[size_t(stinger)] = stinger == 0 ? QStringLiteral("builtin:0") : QStringLiteral("builtin:2");
    const QString value = m_stingers[size_t(stinger)];
    // The index is the text after the last colon: "builtin:2" gives 2. Text that is no number
    // gives 0, and the clamp below keeps an index past the end on the last stinger.
    const int index = value.mid(value.lastIndexOf(QLatin1Char(':')) + 1).toInt();
    return m_host.takeWithTransition(2, stingerDuration(std::clamp(index, 0, stingerCount() - 1)), stinger);
}

void TransitionsArea::setFadeToBlackKey(bool on)
{
    // A change of state emits toggled, which calls setFadeToBlack(). If the key already is in that
    // state nothing is emitted and the engine is not called again.
    m_panel.fadeBlack->setChecked(on);
}

// The first value above 0 begins a manual take, later ones move it, and going back to 0 cancels
// it. m_manualTake tells these cases apart and is cleared when the engine reports the end of the
// transition.
void TransitionsArea::moveTbar(int value)
{
    if (m_manualTake) {
        if (value <= 0)
            m_services.engine->cancelTransition();
        else
            m_services.engine->setTransitionPosition(double(value) / kTbarRange);
        return;
    }
    const Scene *preview = m_host.selectedScene();
    if (value <= 0 || !preview)
        return;
    // On before the take starts, so the bar in the operator's hand stays enabled.
    m_manualTake = true;
    // A refused take clears the flag again; left set, it would make the next movement steer a
    // transition that was never begun.
    if (!m_host.canTake(preview->name)) {
        m_manualTake = false;
        return;
    }
    m_services.engine->beginManualTransition(*preview);
    // Starts the take where the bar already is: if the first value seen is 40, the picture opens
    // at 0.04.
    m_services.engine->setTransitionPosition(double(value) / kTbarRange);
}

void TransitionsArea::showPanelClocks()
{
    m_panel.clock->setText(m_services.context->clock().localNow().toString(QStringLiteral("hh:mm:ss")));
    const bool live = m_host.airClockRunning();
    // Off air the label is left alone, so the time of the last broadcast stays readable until the
    // next one.
    if (live)
        m_panel.liveTimer->setText(m_host.liveTimerText());
    // Runs with each tick, so the look is updated only when the state differs. A label that never
    // had the property reads as false, which matches being off air.
    if (m_panel.liveTimer->property("lit").toBool() != live)
        setLit(m_panel.liveTimer, live);
    if (AirInfoWidget *airInfo = m_host.airInfo()) {
        const QString air = m_panel.liveTimer->text();
        airInfo->setTexts(m_panel.clock->text(), air.isEmpty() ? QStringLiteral("00:00:00") : air, live);
    }
}

// Creates the dialog on first use and then keeps the same one, so the chosen signal is connected
// once and an answer changes the slot a single time.
TransitionPicker *TransitionsArea::transitionPicker()
{
    if (!m_transitionPicker) {
        m_transitionPicker = new TransitionPicker(m_services.window);
        connect(m_transitionPicker, &TransitionPicker::chosen, this,
                [this](int style, int durationMs) { setLibrarySlot(m_pickerSlot, style, durationMs); });
    }
    return m_transitionPicker;
}

void TransitionsArea::pickTransition(int style, int durationMs)
{
    transitionPicker()->choose(style, durationMs);
}

void TransitionsArea::setFadeToBlack(bool on)
{
    m_fadeToBlack = on;
    m_services.engine->setFadeToBlack(on);
}

// Takes the value as it is and does not save it, unlike a choice from the key's menu.
// playStinger() replaces a value without the built-in prefix when it is played.
void TransitionsArea::setStinger(int slot, const QString &value)
{
    if (slot < 0 || slot > 1)
        return;
    m_stingers[size_t(slot)] = value;
    m_host.refreshInputs();
}

void TransitionsArea::refreshTakeKeys()
{
    const Scene *preview = m_host.selectedScene();
    // A take needs a selected scene that is not already on Program, and no take under way.
    const bool ready = preview && preview->id != m_host.programSceneId() && !m_host.takeRunning();
    for (QWidget *key : std::as_const(m_panel.takeKeys))
        if (key)
            key->setEnabled(ready);
    if (m_panel.tbar)
        m_panel.tbar->setEnabled(ready || m_manualTake);
}

// Starts a take named by a word and returns whether it was accepted. Words with their own handling
// are tested first and must match in case; those in kTakeWords are compared without regard to
// case.
bool TransitionsArea::takeByWord(const QString &word, int durationMs)
{
    if (word.startsWith(QLatin1String("style:"))) {
        bool ok = false;
        const int style = word.mid(6).toInt(&ok);
        if (!ok)
            return false;
        // The style is stored in the first library slot, so "style:7" also changes what that key
        // shows and saves it, not just this one take.
        setLibrarySlot(0, style, durationMs);
        return takeLibrary(0);
    }
    if (word == QLatin1String("stinger"))
        return playStinger(0);
    if (word == QLatin1String("ftb")) {
        setFadeToBlackKey(true);
        return true;
    }
    if (word == QLatin1String("tbar")) {
        moveTbar(500);
        // moveTbar() returns nothing, so the flag is what shows whether the host let the take
        // begin.
        if (!m_manualTake)
            return false;
        // Half way at once, the rest after the length.
        QTimer::singleShot(std::max(0, durationMs), this, [this] {
            if (!m_manualTake)
                moveTbar(1);
            if (m_manualTake)
                m_services.engine->setTransitionPosition(1.0);
        });
        return true;
    }
    for (const TakeWord &w : kTakeWords)
        if (word.compare(QLatin1String(w.word), Qt::CaseInsensitive) == 0)
            return w.kind < 0 ? m_host.cutToProgram() : m_host.takeWithTransition(w.kind, durationMs, w.stingerSlot);
    return false;
}
