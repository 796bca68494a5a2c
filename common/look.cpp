/*
 * Applies one of three colour sets to the whole application and offers helpers that make widgets
 * and fonts to match. The variant is only stored when set; applyLook then picks the colours,
 * copies them into LookColors, sets the palette and fills the style sheet's @ tokens from the same
 * values. Variant, light flag and LookColors are plain globals without a lock, and the widget
 * calls need the GUI thread. A card reads the variant when it is made, so it keeps its title's
 * case and font after a later change.
 */
#include "common/look.h"

#include "common/qtdialogs.h"
#include "common/touchscrolling.h"
#include <QFontMetricsF>

#include <QApplication>
#include <QBoxLayout>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>

// Invalid colours until applyLook first runs; the ones given a value here are the same in every
// look.
QColor LookColors::base;
QColor LookColors::deep;
QColor LookColors::panel;
QColor LookColors::raised;
QColor LookColors::line;
QColor LookColors::text;
QColor LookColors::muted;
QColor LookColors::brass(245, 166, 35);
QColor LookColors::ink(13, 13, 15);
QColor LookColors::red(232, 32, 46);
QColor LookColors::tallyGreen(20, 200, 90);

namespace {

struct Palette7
{
    QColor base, deep, panel, raised, line, text, muted;
};

const Palette7 kStudioDark{{31, 31, 34}, {4, 4, 5}, {40, 40, 44}, {58, 58, 63},
                           {70, 70, 76}, {238, 236, 231}, {146, 146, 152}};
const Palette7 kEditorDark{{11, 12, 14}, {6, 7, 8}, {21, 22, 26}, {31, 32, 37},
                           {42, 44, 50}, {236, 237, 240}, {141, 145, 155}};
const Palette7 kLight{{226, 228, 232}, {246, 247, 249}, {212, 215, 221}, {236, 238, 241},
                      {160, 165, 175}, {20, 21, 24}, {84, 88, 98}};

// Fixed tokens that are not palette colours, as (dark, light). Longer tokens
// that begin with a shorter one come first in the replacement order.
struct FixedToken
{
    const char *name;
    const char *dark;
    const char *light;
};
// Replacement is plain text: with @hover ahead of @hoverItem, the latter would come out as
// "#8a8a90Item" in the dark look.
const FixedToken kFixedTokens[] = {
    {"@hoverItem", "rgba(255, 255, 255, 10)", "rgba(0, 0, 0, 14)"},
    {"@livePressed", "#3a1014", "#f3c4c8"},
    {"@liveBack", "#1f0c0e", "#fbe3e5"},
    {"@checked", "#f5a623", "#8a5a00"},
    {"@dimline", "#2a2a2e", "#c4c7ce"},
    {"@master", "#242018", "#efe2c8"},
    {"@hover", "#8a8a90", "#6c7280"},
    {"@dim", "#5c5c62", "#9a9ea8"},
};

LookVariant g_variant = LookVariant::Studio;
bool g_light = false;
QPointer<TouchScrolling> g_touchFilter;

QString readResource(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(f.readAll());
}

// (token, value) in replacement order.
QList<QPair<QString, QString>> tokenTable()
{
    // Built anew on each call, so the values follow the last applyLook. QColor::name() writes
    // "#rrggbb" without alpha, so a see-through colour such as @hoverItem's needs its rgba() text
    // in the fixed list.
    QList<QPair<QString, QString>> t;
    for (const FixedToken &f : kFixedTokens)
        t.append({QString::fromLatin1(f.name), QString::fromLatin1(g_light ? f.light : f.dark)});
    t.append({QStringLiteral("@raised"), LookColors::raised.name()});
    t.append({QStringLiteral("@muted"), LookColors::muted.name()});
    t.append({QStringLiteral("@brass"), LookColors::brass.name()});
    t.append({QStringLiteral("@panel"), LookColors::panel.name()});
    t.append({QStringLiteral("@base"), LookColors::base.name()});
    t.append({QStringLiteral("@deep"), LookColors::deep.name()});
    t.append({QStringLiteral("@line"), LookColors::line.name()});
    t.append({QStringLiteral("@text"), LookColors::text.name()});
    t.append({QStringLiteral("@ink"), LookColors::ink.name()});
    t.append({QStringLiteral("@red"), LookColors::red.name()});
    return t;
}

} // namespace

void setLookVariant(LookVariant variant)
{
    g_variant = variant;
}

LookVariant lookVariant()
{
    return g_variant;
}

bool isLightLook()
{
    return g_light;
}

QString lookTokenValue(const QString &token)
{
    // The token is compared with its leading "@"; an unknown one gives a null string.
    const auto table = tokenTable();
    for (const auto &entry : table) {
        if (entry.first == token)
            return entry.second;
    }
    return QString();
}

QString fillLookTokens(QString sheet)
{
    const auto table = tokenTable();
    // No value holds an "@", so nothing filled in by one pass is replaced again by a later one.
    for (const auto &entry : table)
        sheet.replace(entry.first, entry.second, Qt::CaseSensitive);
    return sheet;
}

void applyLook(QApplication *app, bool light, bool touch)
{
    // The flag and LookColors must be set before fillLookTokens below, which reads both through
    // tokenTable; otherwise the sheet would carry the former look's colours.
    g_light = light;
    // The light set serves both variants; the variant counts only in the dark.
    const Palette7 &p = light ? kLight : (g_variant == LookVariant::Editor ? kEditorDark : kStudioDark);
    LookColors::base = p.base;
    LookColors::deep = p.deep;
    LookColors::panel = p.panel;
    LookColors::raised = p.raised;
    LookColors::line = p.line;
    LookColors::text = p.text;
    LookColors::muted = p.muted;

    // Without an application only the flag and LookColors change, which is enough for the token
    // functions.
    if (!app)
        return;
    prepareQtDialogs(app);
    app->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    QPalette pal = app->style()->standardPalette();
    pal.setBrush(QPalette::All, QPalette::Window, p.base);
    pal.setBrush(QPalette::All, QPalette::WindowText, p.text);
    pal.setBrush(QPalette::All, QPalette::Base, p.deep);
    pal.setBrush(QPalette::All, QPalette::AlternateBase, p.panel);
    pal.setBrush(QPalette::All, QPalette::Text, p.text);
    pal.setBrush(QPalette::All, QPalette::PlaceholderText, p.muted);
    pal.setBrush(QPalette::All, QPalette::Button, p.raised);
    pal.setBrush(QPalette::All, QPalette::ButtonText, p.text);
    pal.setBrush(QPalette::All, QPalette::ToolTipBase, p.raised);
    pal.setBrush(QPalette::All, QPalette::ToolTipText, p.text);
    pal.setBrush(QPalette::All, QPalette::Highlight, LookColors::brass);
    pal.setBrush(QPalette::All, QPalette::HighlightedText, LookColors::ink);
    // These come after the QPalette::All calls, which also cover the disabled group and would
    // overwrite them.
    pal.setBrush(QPalette::Disabled, QPalette::Text, p.muted.darker(140));
    pal.setBrush(QPalette::Disabled, QPalette::ButtonText, p.muted.darker(140));
    app->setPalette(pal);

    QString sheet = readResource(QStringLiteral(":/look/template.qss"));
    // Appended last, so that a touch rule wins over a template rule of equal specificity.
    if (touch)
        sheet += readResource(QStringLiteral(":/look/touch.qss"));
    app->setStyleSheet(fillLookTokens(sheet));

    // One filter is enough however often the look is applied, as a second would see every event
    // again. It stays installed when a later call has touch off.
    if (touch && !g_touchFilter) {
        g_touchFilter = new TouchScrolling(app);
        app->installEventFilter(g_touchFilter);
    }
}

void setLit(QWidget *widget, bool lit)
{
    if (!widget)
        return;
    widget->setProperty("lit", lit);
    // A style sheet rule that selects on a property is not matched again when the property
    // changes; unpolish and polish make the style do so.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

void setKeyReason(QWidget *key, const QString &why)
{
    if (!key)
        return;
    static const char *const kOwnTip = "ownTip";
    // Only the first call saves the widget's own tip. Later the tip shown may be a reason, and
    // saving that would lose the original. A key with the tip "Cut" shows the reason while
    // disabled and "Cut" again once why is empty.
    if (!key->property(kOwnTip).isValid())
        key->setProperty(kOwnTip, key->toolTip());
    key->setEnabled(why.isEmpty());
    key->setToolTip(why.isEmpty() ? key->property(kOwnTip).toString() : why);
}

QFrame *makeCard(const QString &title, QBoxLayout **layout)
{
    // Made without a parent, so the caller must place or delete it; the box and title go with it.
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("card"));
    auto *box = new QVBoxLayout(frame);
    box->setContentsMargins(6, 4, 6, 6);
    box->setSpacing(4);
    if (layout)
        *layout = box;
    if (title.isEmpty())
        return frame;
    const bool studio = g_variant == LookVariant::Studio;
    auto *label = new QLabel(studio ? title.toUpper() : title);
    label->setObjectName(QStringLiteral("cardTitle"));
    label->setFont(studio ? uiFont(11, 600, 1.6) : uiFont(12, 600, 0.3));
    box->addWidget(label);
    return frame;
}

QStringList uiFontFamilies()
{
    return {QStringLiteral("Bahnschrift"), QStringLiteral("DIN Alternate"),
            QStringLiteral("Helvetica Neue"), QStringLiteral("Segoe UI"),
            QStringLiteral("DejaVu Sans")};
}

// Only ever shrinks from largest. At largest 20, a text 150 wide for a width of 100 starts from
// int(20 * 100 / 150) = 13 and loses a pixel at a time while still too wide. At smallest it stops,
// so the text may still overflow.
QFont fittedFont(QFont font, const QString &text, double width, int largest, int smallest)
{
    int px = std::max(1, largest);
    font.setPixelSize(px);
    const double advance = QFontMetricsF(font).horizontalAdvance(text);
    // A first guess in proportion, then a pixel at a time.
    if (advance > width && advance > 0)
        px = std::max(smallest, std::min(px, int(px * width / advance)));
    font.setPixelSize(std::max(1, px));
    while (px > smallest && QFontMetricsF(font).horizontalAdvance(text) > width)
        font.setPixelSize(--px);
    return font;
}

QFont uiFont(int pixelSize, int weight, double letterSpacing)
{
    QFont font;
    font.setFamilies(uiFontFamilies());
    // Qt refuses pixel sizes of zero or less, and weights outside 1 to 1000.
    font.setPixelSize(qMax(1, pixelSize));
    font.setWeight(static_cast<QFont::Weight>(qBound(1, weight, 1000)));
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}
