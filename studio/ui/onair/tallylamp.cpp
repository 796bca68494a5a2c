/*
 * Sizes a rounded lamp to its word and paints it. The colour given with the word carries the lit
 * state: a valid one lights the body, an invalid one leaves it dark. Measuring and painting share
 * one font, so the width worked out for a word fits it as drawn.
 */
#include "studio/ui/onair/tallylamp.h"

#include "common/look.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

const QColor kBrass(245, 166, 35);
const QColor kInk(13, 13, 15);
constexpr int kGlowAlpha = 40;

QFont lampFont()
{
    return uiFont(12, 700, 1.2);
}

} // namespace

TallyLamp::TallyLamp(int minimumWidth, QWidget *parent)
    : QWidget(parent)
    , m_minimumWidth(minimumWidth)
{
    setFixedSize(minimumWidth, kHeight);
}

TallyLamp::~TallyLamp() = default;

void TallyLamp::setText(const QString &text, const QColor &color)
{
    m_text = text;
    m_color = color;
    const int needed = QFontMetrics(lampFont()).horizontalAdvance(text) + kTextMargin;
    setFixedSize(std::max(m_minimumWidth, needed), kHeight);
    update();
}

// Raises the minimum itself, so a later setText with a shorter word does not shrink the lamp.
void TallyLamp::keepTextsWhole(const QStringList &texts)
{
    for (const QString &text : texts)
        m_minimumWidth = std::max(m_minimumWidth, QFontMetrics(lampFont()).horizontalAdvance(text) + kTextMargin);
    setFixedSize(std::max(m_minimumWidth, width()), kHeight);
}

QColor TallyLamp::textColor() const
{
    if (!m_color.isValid())
        return LookColors::muted;
    // rgb() leaves alpha out, so brass of another opacity still gets ink.
    return m_color.rgb() == kBrass.rgb() ? kInk : QColor(Qt::white);
}

void TallyLamp::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of 2.5 leaves room for the glow, which grows 2 pixels outwards and would otherwise
    // be cut at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5);
    const bool lit = m_color.isValid();
    if (lit) {
        QColor glow = m_color;
        glow.setAlpha(kGlowAlpha);
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawRoundedRect(r.adjusted(-2, -2, 2, 2), 5, 5);
        p.drawRoundedRect(r.adjusted(-1, -1, 1, 1), 4, 4);
    }
    p.setPen(QPen(lit ? m_color.lighter(125) : LookColors::line, 1));
    p.setBrush(lit ? m_color : LookColors::deep);
    p.drawRoundedRect(r, 3, 3);
    p.setFont(lampFont());
    p.setPen(textColor());
    p.drawText(r, Qt::AlignCenter, m_text);
}
