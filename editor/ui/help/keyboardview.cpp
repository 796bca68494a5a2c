/*
 * Lays out a PC keyboard as a list of cells in key units, scales it to the widget, and paints on
 * each key the command that its code plus the held modifiers would run. The command list and key
 * map are borrowed through pointers and read afresh on each lookup, so painting, tooltips and hit
 * tests share one geometry function and one command lookup. Clicking a modifier cell toggles it,
 * which changes what the other cells show. Clicks on other coded keys and drops of commands leave
 * as signals carrying a chord; the key map is not altered here.
 */
#include "editor/ui/help/keyboardview.h"

#include "common/look.h"

#include <QDragEnterEvent>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QMimeData>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// The extent of the layout built in the constructor: the right-hand block starts at 15.4 and is 3
// keys wide (18.4), the bottom row starts at 5.3 and is 1 high (6.3). Moving or adding rows beyond
// that means changing these too, or keyRect() scales keys out of the widget.
constexpr double kWidthUnits = 18.4;
constexpr double kHeightUnits = 6.3;
// A drag source must offer exactly this format, with the command id as UTF-8 bytes, for the view
// to take the drag.
const QString kCommandMime = QStringLiteral("application/x-jorv-command");
const QString kEllipsis = QString(QChar(0x2026));

int modifierOf(int code)
{
    switch (code) {
    case Qt::Key_Control: return Qt::ControlModifier;
    case Qt::Key_Shift: return Qt::ShiftModifier;
    case Qt::Key_Alt: return Qt::AltModifier;
    default: return 0;
    }
}

} // namespace

QString fitKeyTitle(const QString &title, const QFont &font, const QRectF &area)
{
    // Measures with the same flags and rectangle that paintEvent() draws with, so the wrapping
    // tested is the wrapping seen.
    const QFontMetricsF fm(font);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    // A word wider than the key is not wrapped but clipped at its edge, so it spills too.
    auto spills = [&](const QString &t) {
        const QRectF drawn = fm.boundingRect(area, flags, t);
        return drawn.height() > area.height() || drawn.width() > area.width();
    };
    if (!spills(title))
        return title;
    QString cut = title;
    // The ellipsis is part of each measurement, as it can itself push the text over. The size test
    // stops at three characters, so on a tiny area the result may still spill.
    while (cut.size() >= 4 && spills(cut + kEllipsis))
        cut.chop(1);
    return cut + kEllipsis;
}

// Out-of-range indexes are clamped: -1 gives the first colour, 12 gives the tenth. Callers that
// need to tell "no group" must check the index themselves.
QColor groupColor(int index)
{
    static const QColor colors[] = {
        QColor(74, 144, 226), QColor(80, 190, 120), QColor(245, 166, 35), QColor(168, 112, 230),
        QColor(48, 190, 196), QColor(236, 112, 64), QColor(140, 146, 160), QColor(230, 90, 150),
        QColor(210, 200, 80), QColor(110, 130, 240),
    };
    return colors[std::clamp(index, 0, 9)];
}

KeyboardView::KeyboardView(QWidget *parent)
    : QWidget(parent)
{
    // Without tracking, move events arrive just while a button is down and hovering would not
    // highlight keys.
    setMouseTracking(true);
    setAcceptDrops(true);
    setMinimumSize(720, 250);

    auto S = [](const char *s) { return QString::fromUtf8(s); };
    addRow(0, 0, {{S("Esc"), 1, Qt::Key_Escape}});
    for (int block = 0; block < 3; ++block) {
        QList<KeyDef> fkeys;
        for (int i = 0; i < 4; ++i) {
            // Runs 0 to 11 over the three blocks, e.g. block 2, key 3 gives 11, hence F12. This
            // relies on the Qt codes for the F keys being consecutive.
            const int n = block * 4 + i;
            fkeys.append({QStringLiteral("F%1").arg(n + 1), 1, Qt::Key_F1 + n});
        }
        addRow(0, block == 0 ? 2 : block == 1 ? 6.5 : 11, fkeys);
    }
    // The five main rows each add up to 15 units, which keeps their right edges flush; here 13
    // single keys plus a Backspace of 2. A changed width has to be made up elsewhere in the same
    // row.
    QList<KeyDef> digits{{QString(QChar(0x60)), 1, Qt::Key_QuoteLeft}};
    for (int d = 1; d <= 9; ++d)
        digits.append({QString::number(d), 1, Qt::Key_0 + d});
    digits.append({S("0"), 1, Qt::Key_0});
    digits.append({S("-"), 1, Qt::Key_Minus});
    digits.append({S("="), 1, Qt::Key_Equal});
    digits.append({S("Backspace"), 2, Qt::Key_Backspace});
    addRow(1.3, 0, digits);

    // Takes capitals A to Z, since the code is the offset from 'A' added to Qt::Key_A.
    auto letters = [](const char *row) {
        QList<KeyDef> keys;
        for (const char *c = row; *c; ++c)
            keys.append({QString(QLatin1Char(*c)), 1, Qt::Key_A + (*c - 'A')});
        return keys;
    };
    addRow(2.3, 0, QList<KeyDef>{{S("Tab"), 1.5, Qt::Key_Tab}} + letters("QWERTYUIOP")
                       + QList<KeyDef>{{S("["), 1, Qt::Key_BracketLeft}, {S("]"), 1, Qt::Key_BracketRight},
                                       {QString(QChar(0x5C)), 1.5, Qt::Key_Backslash}});
    // A code of 0, as for Caps, draws the key but leaves it without chord, command, click or drop.
    addRow(3.3, 0, QList<KeyDef>{{S("Caps"), 1.75, 0}} + letters("ASDFGHJKL")
                       + QList<KeyDef>{{S(";"), 1, Qt::Key_Semicolon}, {S("'"), 1, Qt::Key_Apostrophe},
                                       {S("Enter"), 2.25, Qt::Key_Return}});
    addRow(4.3, 0, QList<KeyDef>{{S("Shift"), 2.25, Qt::Key_Shift}} + letters("ZXCVBNM")
                       + QList<KeyDef>{{S(","), 1, Qt::Key_Comma}, {S("."), 1, Qt::Key_Period},
                                       {S("/"), 1, Qt::Key_Slash}, {S("Shift"), 2.75, Qt::Key_Shift}});
    addRow(5.3, 0, {{S("Ctrl"), 1.25, Qt::Key_Control}, {S("Win"), 1.25, 0}, {S("Alt"), 1.25, Qt::Key_Alt},
                    {S("Space"), 6.25, Qt::Key_Space}, {S("Alt"), 1.25, Qt::Key_Alt}, {S("Win"), 1.25, 0},
                    {S("Menu"), 1.25, 0}, {S("Ctrl"), 1.25, Qt::Key_Control}});
    addRow(1.3, 15.4, {{S("Ins"), 1, Qt::Key_Insert}, {S("Home"), 1, Qt::Key_Home}, {S("PgUp"), 1, Qt::Key_PageUp}});
    addRow(2.3, 15.4, {{S("Del"), 1, Qt::Key_Delete}, {S("End"), 1, Qt::Key_End}, {S("PgDn"), 1, Qt::Key_PageDown}});
    addRow(4.3, 16.4, {{QString(QChar(0x2191)), 1, Qt::Key_Up}});
    addRow(5.3, 15.4, {{QString(QChar(0x2190)), 1, Qt::Key_Left}, {QString(QChar(0x2193)), 1, Qt::Key_Down},
                       {QString(QChar(0x2192)), 1, Qt::Key_Right}});
    addRow(0, 15.4, {{S("PrtSc"), 1, 0}, {S("ScrLk"), 1, 0}, {S("Pause"), 1, Qt::Key_Pause}});
}

// x is a running left edge, advanced by each key's width. Modifier cells end up with both a key
// code and a modifier flag, so code that treats them differently has to test the flag.
void KeyboardView::addRow(double y, double x, const QList<KeyDef> &keys)
{
    for (const KeyDef &k : keys) {
        m_cells.append({k.label, k.code, modifierOf(k.code), QRectF(x, y, k.width, 1)});
        x += k.width;
    }
}

// Both objects stay owned by the caller and must outlive their use here. Group indexes follow
// first appearance in the list and are computed just now, so call this again when the groups
// change; a changed key map needs no more than a repaint.
void KeyboardView::setCommands(const QList<KeyboardCommand> *commands, const CommandKeys *keys)
{
    m_commands = commands;
    m_keys = keys;
    m_groups.clear();
    if (m_commands) {
        for (const KeyboardCommand &c : *m_commands)
            if (!m_groups.contains(c.group))
                m_groups.append(c.group);
    }
    update();
}

void KeyboardView::setHeldModifiers(Qt::KeyboardModifiers modifiers)
{
    // Stops a receiver of modifiersChanged that sets the same value back from starting a loop.
    if (modifiers == m_heldModifiers)
        return;
    m_heldModifiers = modifiers;
    update();
    emit modifiersChanged(m_heldModifiers);
}

void KeyboardView::setSelectedCommand(const QString &id)
{
    m_selectedCommand = id;
    update();
}

QSize KeyboardView::sizeHint() const
{
    return QSize(1000, 330);
}

QRectF KeyboardView::keyRect(int cell) const
{
    if (cell < 0 || cell >= m_cells.size())
        return QRectF();
    const double w = width(), h = height();
    // The tighter direction sets the scale so keys keep their proportions, and the offsets below
    // centre the rest. At 1000 x 330, height gives 322 / 6.3 = 51.1 and width 992 / 18.4 = 53.9,
    // so a unit is 51.1 pixels.
    const double u = std::min((h - 8) / kHeightUnits, (w - 8) / kWidthUnits);
    const double ox = (w - kWidthUnits * u) / 2;
    const double oy = (h - kHeightUnits * u) / 2;
    const QRectF &r = m_cells[cell].rect;
    // The inset of 2 on each side leaves a gap of 4 pixels between neighbours; keyAt() returns -1
    // there.
    return QRectF(ox + r.x() * u, oy + r.y() * u, r.width() * u, u).adjusted(2, 2, -2, -2);
}

int KeyboardView::keyAt(const QPointF &pos) const
{
    for (int i = 0; i < m_cells.size(); ++i)
        if (keyRect(i).contains(pos))
            return i;
    return -1;
}

// Modifier cells do yield a sequence here, so callers wanting a plain key check isDropTarget() or
// the modifier first. With Ctrl and Shift held, the S cell gives Ctrl+Shift+S.
QKeySequence KeyboardView::chordOf(int cell) const
{
    if (cell < 0 || cell >= m_cells.size() || m_cells[cell].key == 0)
        return QKeySequence();
    return QKeySequence(QKeyCombination(m_heldModifiers, Qt::Key(m_cells[cell].key)));
}

QString KeyboardView::commandAt(int cell, int *group) const
{
    if (group)
        *group = -1;
    if (cell < 0 || cell >= m_cells.size() || !m_commands || !m_keys)
        return QString();
    const KeyCell &c = m_cells[cell];
    if (c.key == 0 || c.modifier != 0)
        return QString();
    const QKeyCombination wanted(m_heldModifiers, Qt::Key(c.key));
    for (const KeyboardCommand &cmd : *m_commands) {
        const QList<QKeySequence> keys = m_keys->value(cmd.id);
        for (const QKeySequence &k : keys) {
            // Modifiers must match exactly: a command on Ctrl+S does not show on S while
            // Ctrl+Shift is held. Sequences of several chords are skipped, and if two commands
            // share a chord the earlier in the list wins.
            if (k.count() == 1 && k[0] == wanted) {
                if (group)
                    *group = int(m_groups.indexOf(cmd.group));
                return cmd.id;
            }
        }
    }
    return QString();
}

QString KeyboardView::titleOf(const QString &id) const
{
    if (m_commands)
        for (const KeyboardCommand &c : *m_commands)
            if (c.id == id)
                return c.title;
    return id;
}

// True for keys that can carry a command: a real code and not a modifier. An index of -1 from
// keyAt() is fine and gives false.
bool KeyboardView::isDropTarget(int cell) const
{
    return cell >= 0 && cell < m_cells.size() && m_cells[cell].key != 0 && m_cells[cell].modifier == 0;
}

bool KeyboardView::event(QEvent *e)
{
    if (e->type() != QEvent::ToolTip)
        return QWidget::event(e);
    auto *help = static_cast<QHelpEvent *>(e);
    const int cell = keyAt(help->pos());
    if (!isDropTarget(cell)) {
        QToolTip::hideText();
        return true;
    }
    int group = -1;
    const QString id = commandAt(cell, &group);
    QString description = tr("nothing yet");
    if (!id.isEmpty()) {
        const QString groupName = group >= 0 ? m_groups.value(group) : QString();
        description = titleOf(id) + QStringLiteral("  (") + groupName + QStringLiteral(")");
    }
    // The text is shown as rich text, so chord and title are escaped; a "<" or "&" in them would
    // otherwise be read as markup.
    const QString text = QStringLiteral("<b>") + chordOf(cell).toString(QKeySequence::NativeText).toHtmlEscaped()
        + QStringLiteral("</b>: ") + description.toHtmlEscaped();
    QToolTip::showText(help->globalPos(), text, this);
    return true;
}

void KeyboardView::mousePressEvent(QMouseEvent *e)
{
    const int cell = keyAt(e->position());
    if (cell < 0)
        return;
    const KeyCell &c = m_cells[cell];
    // Tested before the key code because modifier cells have one too. The toggle works on the
    // shared flag, so clicking either Shift cell lights or clears both.
    if (c.modifier != 0) {
        m_heldModifiers ^= Qt::KeyboardModifiers(c.modifier);
        update();
        emit modifiersChanged(m_heldModifiers);
    } else if (c.key != 0) {
        emit keyClicked(chordOf(cell));
    }
}

void KeyboardView::mouseMoveEvent(QMouseEvent *e)
{
    const int cell = keyAt(e->position());
    // Repaints when the pointer crosses into another cell or a gap, not on each move.
    if (cell != m_hoverIndex) {
        m_hoverIndex = cell;
        update();
    }
}

void KeyboardView::leaveEvent(QEvent *)
{
    m_hoverIndex = -1;
    update();
}

void KeyboardView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    QRectF all;
    for (int i = 0; i < m_cells.size(); ++i)
        all = all.united(keyRect(i));
    const QRectF box = all.adjusted(-8, -8, 8, 8);
    QLinearGradient caseFill(box.topLeft(), box.bottomLeft());
    caseFill.setColorAt(0, QColor(30, 30, 34));
    caseFill.setColorAt(1, QColor(16, 16, 19));
    p.setPen(QPen(QColor(54, 54, 60), 1));
    p.setBrush(caseFill);
    p.drawRoundedRect(box, 10, 10);

    for (int i = 0; i < m_cells.size(); ++i) {
        const KeyCell &cell = m_cells[i];
        const QRectF r = keyRect(i);
        int group = -1;
        const QString id = commandAt(i, &group);
        // The test for a nonzero modifier matters: for ordinary keys the flag comparison would be
        // 0 == 0 and each would look held.
        const bool held = cell.modifier != 0
            && (m_heldModifiers & Qt::KeyboardModifiers(cell.modifier)) == Qt::KeyboardModifiers(cell.modifier);
        QColor base = cell.key != 0 ? QColor(46, 46, 51) : QColor(26, 26, 29);
        // For an empty key the group is -1 and this is the first colour, so c is used just where
        // id is set.
        const QColor c = groupColor(group);
        if (!id.isEmpty())
            base = QColor::fromRgbF(0.35f * c.redF() + 0.12f, 0.35f * c.greenF() + 0.12f, 0.35f * c.blueF() + 0.12f);
        if (held)
            base = QColor(120, 82, 18);
        if (i == m_hoverIndex || i == m_dropIndex)
            base = base.lighter(135);

        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 120));
        p.drawRoundedRect(r.translated(0, 2), 5, 5);

        QLinearGradient body(r.topLeft(), r.bottomLeft());
        body.setColorAt(0, base.lighter(118));
        body.setColorAt(1, base.darker(112));
        // Keys without a command have an empty id, which would equal an empty selection and
        // outline them all; hence the first check. The selection outline takes precedence over the
        // drop outline.
        if (!m_selectedCommand.isEmpty() && m_selectedCommand == id)
            p.setPen(QPen(QColor(255, 214, 120), 2.2));
        else if (i == m_dropIndex)
            p.setPen(QPen(LookColors::brass, 2));
        else
            p.setPen(QPen(QColor(255, 255, 255, 18), 1));
        p.setBrush(body);
        p.drawRoundedRect(r, 5, 5);

        if (!id.isEmpty()) {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawRoundedRect(QRectF(r.left() + 4, r.top() + 3, r.width() - 8, 3), 1.5, 1.5);
        }

        const QColor labelColor = cell.key == 0 ? QColor(80, 80, 86) : held ? QColor(255, 220, 150) : LookColors::text;
        // Labels of up to two characters get the larger size, so F9 is drawn bigger than F10 and
        // words such as Backspace.
        const double k = cell.label.size() <= 2 ? 0.27 : 0.2;
        p.setFont(uiFont(std::max(9, int(k * r.height())), 600));
        p.setPen(labelColor);
        p.drawText(r.adjusted(5, 6, -4, -4), Qt::AlignLeft | Qt::AlignTop, cell.label);

        if (!id.isEmpty() && m_commands) {
            const QFont titleFont = uiFont(std::max(8, int(0.15 * r.height())), 500);
            p.setFont(titleFont);
            p.setPen(QColor(236, 234, 228, 220));
            // The title starts at 42% of the key's height to stay below the label.
            const QRectF area = r.adjusted(4, 0.42 * r.height(), -3, -3);
            p.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, fitKeyTitle(titleOf(id), titleFont, area));
        }
    }
}

void KeyboardView::dragEnterEvent(QDragEnterEvent *e)
{
    // A drag has to be accepted on entry for move and drop events to follow; whether a particular
    // key takes it is decided in dragMoveEvent().
    if (e->mimeData()->hasFormat(kCommandMime))
        e->acceptProposedAction();
    else
        e->ignore();
}

void KeyboardView::dragMoveEvent(QDragMoveEvent *e)
{
    const int cell = keyAt(e->position());
    const int target = isDropTarget(cell) ? cell : -1;
    if (target != m_dropIndex) {
        m_dropIndex = target;
        update();
    }
    if (target >= 0)
        e->acceptProposedAction();
    else
        e->ignore();
}

void KeyboardView::dragLeaveEvent(QDragLeaveEvent *)
{
    m_dropIndex = -1;
    update();
}

void KeyboardView::dropEvent(QDropEvent *e)
{
    // A drop is not followed by a leave event, so the highlight is cleared here, before the early
    // return for positions that take no command.
    m_dropIndex = -1;
    update();
    const int cell = keyAt(e->position());
    if (!isDropTarget(cell)) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    // The chord uses the modifiers toggled in the view, not those pressed during the drag. The
    // receiver has to update the map and have the view repainted.
    emit commandDropped(QString::fromUtf8(e->mimeData()->data(kCommandMime)), chordOf(cell));
}

} // namespace editor
