/*
 * Lays out a PC keyboard once in key units, then scales it to the widget for painting and hit
 * tests alike. The constructor calls buildKeys and takes the keyboard's extent from the finished
 * keys; scale, keyRect and the size hints all rest on that extent. Entries, modifiers, selected
 * key and hovered key are the state the painting reads, and whatever changes them asks for a
 * repaint. A cap shows the entry for exactly the chosen modifiers, while the tooltip lists entries
 * with any. Setters are silent; only a click emits keyClicked.
 */
#include "studio/ui/workspace/keyboardmap.h"

#include <QHelpEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// In key units, where a letter key is 1 wide: the space between the main block and the editing and
// arrow keys.
constexpr double kGap = 0.45;
// Pixels per key unit for the preferred size; the next constant is the same for the smallest size.
constexpr int kHintUnitPx = 50;
constexpr int kMinimumUnitPx = 38;
const QColor kFree(36, 39, 44);
const QColor kKept(43, 90, 138);
const QColor kGiven(31, 138, 76);
const QColor kAmber(242, 183, 5);

// Halves go away from zero: 7.5 gives 8 and -7.5 gives -8.
int roundHalfAway(double v)
{
    return int(std::lround(v));
}

// Left and right caps share one key code, so both light up together. Win is not among the
// modifiers handled here.
bool modifierOn(int key, int modifiers)
{
    return (key == Qt::Key_Control && (modifiers & Qt::ControlModifier))
        || (key == Qt::Key_Shift && (modifiers & Qt::ShiftModifier))
        || (key == Qt::Key_Alt && (modifiers & Qt::AltModifier));
}

} // namespace

KeyboardMap::KeyboardMap(QWidget *parent)
    : QWidget(parent)
{
    // Without tracking, move events come only while a button is pressed, and the hover colour
    // would not follow the pointer.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    buildKeys();
    // Needs the finished keys: scale divides by both extents, so neither may stay 0.
    for (const Key &k : std::as_const(m_keys)) {
        m_unitsWide = std::max(m_unitsWide, k.rect.right());
        m_unitsHigh = std::max(m_unitsHigh, k.rect.bottom());
    }
}

KeyboardMap::~KeyboardMap() = default;

void KeyboardMap::addKey(const QString &label, int key, double width)
{
    // Keys are placed from left to right in the order of the calls; a gap is made by raising m_x
    // between two calls.
    m_keys.append({label, key, QRectF(m_x, m_y, width, 1.0)});
    m_x += width;
}

void KeyboardMap::buildKeys()
{
    const auto row = [this](double y) {
        m_x = 0;
        m_y = y;
    };
    // Qt's codes for digits and capital letters equal their ASCII values, so the character serves
    // as the key code too. A small letter would give a wrong code.
    const auto characters = [this](const char *text) {
        for (const char *c = text; *c; ++c)
            addKey(QString(QLatin1Char(*c)), int(*c), 1);
    };

    row(0);
    addKey(QStringLiteral("Esc"), Qt::Key_Escape, 1);
    m_x += 1;
    for (int n = 1; n <= 12; ++n) {
        // Half a unit before F5 and F9 makes groups of four. With the free unit after Esc, F12
        // ends at 15, in line with the main block.
        if (n == 5 || n == 9)
            m_x += 0.5;
        addKey(QStringLiteral("F%1").arg(n), Qt::Key_F1 + n - 1, 1);
    }

    // The function row ends at 1, so 0.35 units stay free below it; the later rows are exactly 1
    // apart and touch.
    row(1.35);
    addKey(QStringLiteral("`"), Qt::Key_QuoteLeft, 1);
    characters("1234567890");
    addKey(QStringLiteral("-"), Qt::Key_Minus, 1);
    addKey(QStringLiteral("="), Qt::Key_Equal, 1);
    addKey(QStringLiteral("Backspace"), Qt::Key_Backspace, 2);
    m_x += kGap;
    addKey(QStringLiteral("Ins"), Qt::Key_Insert, 1);
    addKey(QStringLiteral("Home"), Qt::Key_Home, 1);
    addKey(QStringLiteral("PgUp"), Qt::Key_PageUp, 1);

    row(2.35);
    addKey(QStringLiteral("Tab"), Qt::Key_Tab, 1.5);
    characters("QWERTYUIOP");
    addKey(QStringLiteral("["), Qt::Key_BracketLeft, 1);
    addKey(QStringLiteral("]"), Qt::Key_BracketRight, 1);
    addKey(QStringLiteral("\\"), Qt::Key_Backslash, 1.5);
    m_x += kGap;
    addKey(QStringLiteral("Del"), Qt::Key_Delete, 1);
    addKey(QStringLiteral("End"), Qt::Key_End, 1);
    addKey(QStringLiteral("PgDn"), Qt::Key_PageDown, 1);

    row(3.35);
    addKey(QStringLiteral("Caps"), Qt::Key_CapsLock, 1.75);
    characters("ASDFGHJKL");
    addKey(QStringLiteral(";"), Qt::Key_Semicolon, 1);
    addKey(QStringLiteral("'"), Qt::Key_Apostrophe, 1);
    addKey(QStringLiteral("Enter"), Qt::Key_Return, 2.25);

    row(4.35);
    addKey(QStringLiteral("Shift"), Qt::Key_Shift, 2.25);
    characters("ZXCVBNM");
    addKey(QStringLiteral(","), Qt::Key_Comma, 1);
    addKey(QStringLiteral("."), Qt::Key_Period, 1);
    addKey(QStringLiteral("/"), Qt::Key_Slash, 1);
    addKey(QStringLiteral("Shift"), Qt::Key_Shift, 2.75);
    // The main block ends at 15, so Up starts at 16.45, right above Down in the next row, which
    // follows Left at 15 + 0.45 + 1.
    m_x += 1.45;
    addKey(QStringLiteral("\u2191"), Qt::Key_Up, 1);

    row(5.35);
    addKey(QStringLiteral("Ctrl"), Qt::Key_Control, 1.25);
    addKey(QStringLiteral("Win"), Qt::Key_Meta, 1.25);
    addKey(QStringLiteral("Alt"), Qt::Key_Alt, 1.25);
    addKey(QStringLiteral("Space"), Qt::Key_Space, 6.25);
    addKey(QStringLiteral("Alt"), Qt::Key_Alt, 1.25);
    addKey(QStringLiteral("Win"), Qt::Key_Meta, 1.25);
    addKey(QStringLiteral("Menu"), Qt::Key_Menu, 1.25);
    addKey(QStringLiteral("Ctrl"), Qt::Key_Control, 1.25);
    m_x += kGap;
    addKey(QStringLiteral("\u2190"), Qt::Key_Left, 1);
    addKey(QStringLiteral("\u2193"), Qt::Key_Down, 1);
    addKey(QStringLiteral("\u2192"), Qt::Key_Right, 1);
}

void KeyboardMap::setEntries(const QList<KeyMapEntry> &entries)
{
    m_entries = entries;
    update();
}

void KeyboardMap::setModifiers(int modifiers)
{
    m_modifiers = modifiers;
    update();
}

void KeyboardMap::setSelectedKey(int key)
{
    m_selectedKey = key;
    update();
}

QSize KeyboardMap::sizeHint() const
{
    return {roundHalfAway(m_unitsWide * kHintUnitPx), roundHalfAway(m_unitsHigh * kHintUnitPx)};
}

// The layout measures 18.45 by 6.35 units, which at 38 pixels a unit gives 701 by 241.
QSize KeyboardMap::minimumSizeHint() const
{
    return {roundHalfAway(m_unitsWide * kMinimumUnitPx), roundHalfAway(m_unitsHigh * kMinimumUnitPx)};
}

double KeyboardMap::scale() const
{
    // The smaller ratio lets the whole keyboard fit with its proportions kept: 1845 by 1270 pixels
    // allow 100 and 200 pixels a unit, so 100 is used.
    return std::min(width() / m_unitsWide, height() / m_unitsHigh);
}

QRectF KeyboardMap::keyRect(const Key &key) const
{
    const double s = scale();
    const QRectF r(key.rect.x() * s + (width() - s * m_unitsWide) / 2, key.rect.y() * s, key.rect.width() * s,
                   key.rect.height() * s);
    // Two pixels off each side leave four between touching keys. keyAt uses the same rectangle, so
    // a point in such a gap hits no key.
    return r.adjusted(2, 2, -2, -2);
}

int KeyboardMap::keyAt(const QPointF &point) const
{
    for (const Key &k : m_keys)
        if (keyRect(k).contains(point))
            return k.key;
    return 0;
}

QString KeyboardMap::keyTip(int key) const
{
    QStringList lines;
    // Modifiers are not compared here, so the tip also names shortcuts that the caps do not show
    // at the moment.
    for (const KeyMapEntry &e : m_entries)
        if (e.key() == key)
            lines.append(QKeySequence(e.combination).toString(QKeySequence::NativeText) + QStringLiteral(": ")
                         + e.text);
    return lines.join(QLatin1Char('\n'));
}

QStringList KeyboardMap::capLines(const QString &text, const QFontMetrics &metrics, int width)
{
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString first;
    QStringList second;
    // Words join the first line while they fit. After the first that does not, the rest go to the
    // second line, even short ones, so the order is kept: with room for "Start all", "Start all
    // recordings now" becomes "Start all" and "recordings now". The very first word is taken
    // whatever its width and elided below.
    for (const QString &word : words) {
        if (first.isEmpty() && second.isEmpty())
            first = word;
        else if (const QString longer = first + QLatin1Char(' ') + word;
                 second.isEmpty() && metrics.elidedText(longer, Qt::ElideRight, width) == longer)
            first = longer; // fits as the elision measures it
        else
            second.append(word);
    }
    // A text without words gives one empty line, not an empty list.
    QStringList lines{metrics.elidedText(first, Qt::ElideRight, width)};
    if (!second.isEmpty())
        lines.append(metrics.elidedText(second.join(QLatin1Char(' ')), Qt::ElideRight, width));
    return lines;
}

bool KeyboardMap::event(QEvent *event)
{
    // Other events must go on to QWidget, which hands them to the mouse, leave and paint handlers
    // below.
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto *help = static_cast<QHelpEvent *>(event);
    const QString tip = keyTip(keyAt(help->pos()));
    // Moving from a key with shortcuts to one without would otherwise leave the old tip standing.
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), tip, this);
    return true;
}

void KeyboardMap::mousePressEvent(QMouseEvent *event)
{
    const int k = keyAt(event->position());
    if (k == 0)
        return;
    // Each click flips one modifier bit and leaves the others, so Shift and Ctrl can be on
    // together and a second click takes one off again.
    if (k == Qt::Key_Shift)
        m_modifiers ^= Qt::ShiftModifier;
    else if (k == Qt::Key_Control)
        m_modifiers ^= Qt::ControlModifier;
    else if (k == Qt::Key_Alt)
        m_modifiers ^= Qt::AltModifier;
    else if (k != Qt::Key_Meta)
        m_selectedKey = k;
    // Win changes neither modifiers nor selection, so nothing is repainted, but the click is still
    // reported.
    if (k != Qt::Key_Meta)
        update();
    // Sent after the change, so a slot that reads modifiers() or selectedKey() gets the new
    // values.
    emit keyClicked(k);
}

void KeyboardMap::mouseMoveEvent(QMouseEvent *event)
{
    const int k = keyAt(event->position());
    // Many moves fall on one cap; a repaint is due only when the key under the pointer changes.
    if (k != m_hoverKey) {
        m_hoverKey = k;
        update();
    }
}

void KeyboardMap::leaveEvent(QEvent *)
{
    // No move event arrives once the pointer is outside, so the highlight is cleared here; 0
    // stands for no key.
    m_hoverKey = 0;
    update();
}

void KeyboardMap::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = scale();
    QFont labelFont = font();
    labelFont.setWeight(QFont::Bold);
    // At 50 pixels a unit the label is 12 pixels high and the entry text 9. The lower limits of 8
    // and 7 take over when the keyboard is drawn very small.
    labelFont.setPixelSize(std::max(8, roundHalfAway(0.24 * s)));
    QFont entryFont = font();
    entryFont.setPixelSize(std::max(7, roundHalfAway(0.18 * s)));
    const QFontMetrics entryMetrics(entryFont);

    for (const Key &k : std::as_const(m_keys)) {
        const QRectF r = keyRect(k);
        const KeyMapEntry *entry = nullptr;
        // The modifiers must match exactly: a Ctrl+Shift entry is not shown while only Ctrl is on.
        // Of several entries for one combination the first in the list wins.
        for (const KeyMapEntry &e : std::as_const(m_entries))
            if (e.key() == k.key && e.modifiers() == m_modifiers) {
                entry = &e;
                break;
            }
        const bool on = modifierOn(k.key, m_modifiers);
        QColor fill = entry ? (entry->kept ? kKept : kGiven) : kFree;
        // A modifier that is on is amber whatever else applies to it, and it gets no hover colour.
        if (on)
            fill = kAmber;
        else if (k.key == m_hoverKey)
            fill = fill.lighter(125);

        p.setBrush(fill);
        if (k.key == m_selectedKey)
            p.setPen(QPen(kAmber, 3));
        else
            p.setPen(QPen(QColor(0, 0, 0, 120), 1));
        p.drawRoundedRect(r, 0.1 * s, 0.1 * s);

        const QRectF text = r.adjusted(0.08 * s, 0.04 * s, -0.08 * s, -0.04 * s);
        p.setFont(labelFont);
        p.setPen(on ? QColor(20, 20, 20) : QColor(235, 238, 242));
        p.drawText(text, Qt::AlignLeft | Qt::AlignTop, k.label);
        if (!entry)
            continue;
        // The function's name starts 0.3 units below the top of the label, whose font is 0.24
        // units high, so the two do not overlap.
        const QRectF lower = text.adjusted(0, 0.3 * s, 0, 0);
        p.setFont(entryFont);
        p.setPen(QColor(255, 255, 255, 230));
        // No word wrap is asked for: the text breaks only at the newline between the lines
        // capLines made.
        p.drawText(lower, Qt::AlignLeft | Qt::AlignTop,
                   capLines(entry->text, entryMetrics, int(lower.width())).join(QLatin1Char('\n')));
    }
}
