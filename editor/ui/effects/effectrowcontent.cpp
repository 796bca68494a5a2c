/*
 * Builds the rows for clips whose content is made from words or a chosen kind: titles, broadcast
 * and motion graphics, overlays and particles. Each group creates its widgets once, connects them
 * to edits of the current picture clip and adds a refresh that fills them from that clip. Text,
 * font and colour edits go through editWords, which drops signals caused by a refresh, while a new
 * kind goes to one of the panel's apply methods. Broadcast graphics, motion graphics and overlays
 * share the clip's overlay and overlayColor fields, so what a kind number means depends on the
 * group that reads it.
 */
#include "editor/ui/effects/effectrow.h"

#include "common/look.h"
#include "editor/graphics/titles/titles.h"
#include "editor/graphics/designs/textdesign.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/effects/effectrowwidgets.h"
#include "editor/ui/library/graphickinds.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace editor {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("editor::EffectControls", text);
}

// Shown when a title or motion graphic has no font of its own; the clip's font field stays empty.
const QString kDefaultTitleFont = QStringLiteral("Arial Black");
// The design icon shows the words after they came in.
constexpr double kDesignIconSeconds = 2.0;

// The colour a kind of graphic is drawn in until one is chosen: its painter's own.
using KindColour = QColor (*)(int kind);

QColor broadcastKindColour(int kind)
{
    // A kind outside the table gets the nearest valid one: with 10 kinds, 12 is read as 9 and -1
    // as 0.
    return broadcastAccent(std::clamp(kind, 0, broadcastKindCount() - 1));
}

QColor motionKindColour(int kind)
{
    return MotionGraphics::colour(std::clamp(kind, 0, MotionGraphics::count() - 1));
}

QColor overlayKindColour(int kind)
{
    return Overlays::defaultColour(std::clamp(kind, 0, Overlays::count() - 1));
}

// Every signal of a control makes an edit; a key word merges a gesture per clip.
void editWords(EffectControls &panel, const QString &what, const QString &word,
               const std::function<void(Clip &)> &change)
{
    // Filling a box or toggle from the clip emits the same signal as a user's change. Without this
    // test a refresh would write edits of its own.
    if (panel.isFilling())
        return;
    // Typing in the title of clip 12 gives the key "text/12" for each letter, so the letters
    // merge, while the same typing in another clip gets another key. An empty word gives an empty
    // key, as used for fonts, toggles and colours.
    const QString key = word.isEmpty() ? QString() : word + QLatin1Char('/') + QString::number(panel.pictureClipId());
    // Holds `change` by reference, which is valid only until this function returns, so the edit
    // has to run within the call.
    panel.editPicture(what, key, [&change](Clip &c) {
        change(c);
        return true;
    });
}

// Typed text in a focused box is never replaced by a refresh.
void fillWords(QPlainTextEdit *box, const QString &text)
{
    // The comparison matters too: setPlainText resets the cursor and the box's undo history even
    // when the text is the same.
    if (!box->hasFocus() && box->toPlainText() != text)
        box->setPlainText(text);
}

QHBoxLayout *kindLine(QWidget *row)
{
    row->setFixedHeight(30);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(24, 1, 0, 1);
    h->setSpacing(4);
    return h;
}

QComboBox *kindList(const QString &name, int visible, QHBoxLayout *line)
{
    auto *list = new QComboBox;
    list->setObjectName(name);
    // Focus comes by the Tab key only, so a click or a turn of the mouse wheel does not take it
    // from the words box.
    list->setFocusPolicy(Qt::TabFocus);
    list->setMaxVisibleItems(visible);
    line->addWidget(list, 1);
    return list;
}

QToolButton *colourButton(const QString &name, const QString &tip, QHBoxLayout *line)
{
    auto *b = new QToolButton;
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setFixedSize(34, 20);
    b->setFocusPolicy(Qt::TabFocus);
    line->addWidget(b);
    return b;
}

QColor shownColour(const Clip &clip, KindColour own)
{
    // An invalid colour means that none was chosen. The swatch then shows the kind's own colour
    // and changes with the kind.
    return clip.fx->overlayColor.isValid() ? clip.fx->overlayColor : own(clip.fx->overlay);
}

// `title` and `what` are untranslated and are kept as bare pointers until a click, so they must be
// string literals or live as long as the button.
void connectColour(EffectControls &panel, QToolButton *button, KindColour own, const char *title, const char *what)
{
    QObject::connect(button, &QToolButton::clicked, &panel, [&panel, own, title, what] {
        // Looked up at the click, since the button outlives the clip that was shown when it was
        // connected.
        const Clip *c = panel.pictureClip();
        if (!c)
            return;
        const QColor shown = shownColour(*c, own);
        // An invalid result means the dialog was cancelled.
        const QColor picked = panel.askColor(shown, tr(title));
        // OK on the colour shown keeps the kind's own colour, which follows the kind.
        if (!picked.isValid() || picked == shown)
            return;
        editWords(panel, tr(what), QString(), [picked](Clip &clip) { clip.fx->overlayColor = picked; });
    });
}

// The words box of a graphic: one field a line, merged per clip under `word`.
QPlainTextEdit *wordsBox(EffectControls &panel, const QString &name, const QString &tip, const QString &word)
{
    auto *row = new QWidget;
    row->setObjectName(name + QStringLiteral("Row"));
    row->setFixedHeight(150);
    auto *v = new QVBoxLayout(row);
    v->setContentsMargins(24, 2, 0, 2);
    v->setSpacing(3);
    auto *box = new QPlainTextEdit;
    box->setObjectName(name);
    box->setFixedHeight(96);
    box->setToolTip(tip);
    auto *status = new QLabel;
    // showWordsHint finds the label by this name, so the two must match.
    status->setObjectName(QStringLiteral("status"));
    status->setWordWrap(true);
    v->addWidget(box);
    v->addWidget(status);
    QObject::connect(box, &QPlainTextEdit::textChanged, &panel, [&panel, box, word] {
        const Clip *c = panel.pictureClip();
        const QString text = box->toPlainText();
        // Besides the refresh, this stops signals that leave the text as the clip already has it,
        // so no empty edit is made.
        if (panel.isFilling() || !c || c->fx->text == text)
            return;
        // The text is captured by value, so the change does not depend on the box. `word` keeps
        // the typing of one sort of graphic apart from another's when edits are merged.
        editWords(panel, tr("Graphic words"), word, [text](Clip &clip) { clip.fx->text = text; });
    });
    panel.addRow(row);
    return box;
}

// The kind's hint under its words box: how the lines map to the graphic.
void showWordsHint(QPlainTextEdit *box, const QString &hint)
{
    // Searches only the row that wordsBox built around this box, so the same label name can be
    // used in other rows. The box must therefore still sit directly in that row.
    if (auto *status = box->parentWidget()->findChild<QLabel *>(QStringLiteral("status")); status && status->text() != hint)
        status->setText(hint);
}

// The motion kinds under their categories' bold headings, which cannot be
// chosen (data -1); the marketplace's categories are left to their packs.
void fillMotionKinds(QComboBox *kinds)
{
    // QComboBox uses a QStandardItemModel unless it is given another model. If the cast fails, the
    // headings stay selectable but still carry -1, which the list's handler ignores.
    auto *model = qobject_cast<QStandardItemModel *>(kinds->model());
    QFont heading = kinds->font();
    heading.setWeight(QFont::Bold);
    for (int category = 0; category < MotionGraphics::kCategoryCount; ++category) {
        if (MotionGraphics::isMarketplaceCategory(category))
            continue;
        int first = 0;
        // Returns how many kinds the category has and writes the first one to `first`. The kinds
        // of a category are consecutive: a first kind of 10 and a count of 3 list 10, 11 and 12.
        const int n = MotionGraphics::kindsIn(category, &first);
        kinds->addItem(MotionGraphics::categoryName(category), -1);
        if (QStandardItem *item = model ? model->item(kinds->count() - 1) : nullptr) {
            item->setFlags(item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
            item->setFont(heading);
        }
        // The kind goes into the item data because headings and skipped categories shift the rows,
        // so a row number is not a kind here.
        for (int k = first; k < first + n; ++k)
            kinds->addItem(QStringLiteral("    ") + MotionGraphics::name(k), k);
    }
}

// Connects the widgets and adds their refresh itself; the caller only has to put the returned row
// into the panel.
QWidget *titleTextRow(EffectControls &panel)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("titleTextRow"));
    row->setFixedHeight(96);
    auto *v = new QVBoxLayout(row);
    v->setContentsMargins(24, 2, 0, 2);
    v->setSpacing(3);
    auto *words = new QPlainTextEdit;
    words->setObjectName(QStringLiteral("titleText"));
    words->setFixedHeight(50);
    words->setPlaceholderText(tr("The words of the title"));
    v->addWidget(words);
    auto *h = new QHBoxLayout;
    h->setSpacing(2);
    auto *font = new QFontComboBox;
    font->setObjectName(QStringLiteral("titleFont"));
    font->setFocusPolicy(Qt::StrongFocus);
    font->setMaximumWidth(120);
    h->addWidget(font, 1);
    QToolButton *bold = textToggle(QStringLiteral("B"), tr("Bold"));
    bold->setObjectName(QStringLiteral("titleBold"));
    QFont boldFont = bold->font();
    boldFont.setWeight(QFont::Bold);
    bold->setFont(boldFont);
    h->addWidget(bold);
    QToolButton *italic = textToggle(QStringLiteral("I"), tr("Italic"));
    italic->setObjectName(QStringLiteral("titleItalic"));
    QFont italicFont = italic->font();
    italicFont.setItalic(true);
    italic->setFont(italicFont);
    h->addWidget(italic);
    auto *look = new QPushButton;
    look->setObjectName(QStringLiteral("titleLook"));
    look->setIconSize(QSize(44, 24));
    look->setToolTip(tr("Choose one of the 150 3D looks"));
    look->setFocusPolicy(Qt::TabFocus);
    h->addWidget(look, 1);
    v->addLayout(h);

    // Runs for each typed letter; the shared "text" word lets these edits merge into one per clip.
    QObject::connect(words, &QPlainTextEdit::textChanged, &panel, [&panel, words] {
        const QString text = words->toPlainText();
        editWords(panel, tr("Title text"), QStringLiteral("text"), [text](Clip &c) { c.fx->text = text; });
    });
    // Also emitted when the refresh sets the font. editWords ignores that, so the fallback font is
    // never written into a clip that has none.
    QObject::connect(font, &QFontComboBox::currentFontChanged, &panel, [&panel](const QFont &f) {
        const QString family = f.family();
        editWords(panel, tr("Title font"), QString(), [family](Clip &c) { c.fx->font = family; });
    });
    // toggled is emitted by setChecked as well as by a click, so this too relies on the filling
    // test in editWords.
    QObject::connect(bold, &QToolButton::toggled, &panel, [&panel](bool on) {
        editWords(panel, tr("Bold"), QString(), [on](Clip &c) { c.fx->bold = on; });
    });
    QObject::connect(italic, &QToolButton::toggled, &panel, [&panel](bool on) {
        editWords(panel, tr("Italic"), QString(), [on](Clip &c) { c.fx->italic = on; });
    });
    // Only opens the titles in the library and edits nothing; a new look reaches this button
    // through the refresh.
    QObject::connect(look, &QPushButton::clicked, &panel, [&panel] { panel.searchLibrary(QStringLiteral("titles")); });

    // The icon is drawn again only when the design or the look changes, not on every playhead move.
    auto shownDesign = std::make_shared<QJsonObject>();
    // Shared pointers let the refresh function remember what it last drew between calls: a lambda
    // that is not mutable cannot change its captured values, but it can write through a pointer.
    auto shownLook = std::make_shared<int>(-1);
    panel.addRefresh([&panel, words, font, bold, italic, look, shownDesign, shownLook] {
        // Dereferenced without a test, as in the other refreshes of this file, so it must run only
        // while a picture clip is shown.
        const Clip &c = *panel.pictureClip();
        fillWords(words, c.fx->text);
        font->setCurrentFont(QFont(c.fx->font.isEmpty() ? kDefaultTitleFont : c.fx->font));
        bold->setChecked(c.fx->bold);
        italic->setChecked(c.fx->italic);
        const bool designed = !c.fx->design.isEmpty();
        const QString designName = c.fx->design.value(QStringLiteral("name")).toString();
        // A design takes the place of the look, but one without a name still shows the look's
        // name.
        look->setText(designed && !designName.isEmpty() ? designName : Titles::lookName(c.fx->style));
        // With a design the look number is replaced by -1, so a change of the unused look does not
        // redraw the icon. Going from look 7 to a design changes the value from 7 to -1, and going
        // back changes it again.
        const int style = designed ? -1 : c.fx->style;
        // The null icon test covers the first refresh, when the remembered values may already
        // match although nothing was drawn yet.
        if (*shownDesign != c.fx->design || *shownLook != style || look->icon().isNull()) {
            *shownDesign = c.fx->design;
            *shownLook = style;
            // Both branches draw the same sample letters at the button's icon size; only a design
            // is drawn at a moment in time, after its words have come in.
            const QImage icon = designed ? TextDesign::preview(TextDesign::fromJson(c.fx->design), look->iconSize(),
                                                               QStringLiteral("Aa"), kDesignIconSeconds)
                                         : Titles::preview(c.fx->style, look->iconSize(), QStringLiteral("Aa"));
            look->setIcon(QIcon(QPixmap::fromImage(icon)));
        }
    });
    return row;
}

} // namespace

EffectRowGroup titleTextRowGroup()
{
    // The masks of the five groups in this file are 2, 32, 64, 16 and 4. They share no bit, so a
    // clip whose kind has a single bit shows at most one of these groups.
    return {1, QT_TRANSLATE_NOOP("editor::EffectControls", "3D title"), 2, false, [](EffectControls &panel) {
                panel.addRow(titleTextRow(panel));
                for (int id : {TextSize, TextDepth, TextSpacing, TextReveal})
                    panel.addRow(panel.paramRow(id));
            }};
}

EffectRowGroup broadcastGraphicRowGroup()
{
    return {4, QT_TRANSLATE_NOOP("editor::EffectControls", "Broadcast graphic"), 32, false, [](EffectControls &panel) {
                auto *row = new QWidget;
                row->setObjectName(QStringLiteral("broadcastRow"));
                QHBoxLayout *line = kindLine(row);
                QComboBox *kinds = kindList(QStringLiteral("broadcastKind"), 20, line);
                // Filled in kind order with no headings, so the row number is the kind. The
                // handler and the refresh below both rely on this and use the index directly.
                for (int k = 0; k < broadcastKindCount(); ++k)
                    kinds->addItem(broadcastKindName(k));
                QToolButton *accent = colourButton(QStringLiteral("broadcastAccent"), tr("Accent colour"), line);
                auto *designer = new QToolButton;
                designer->setObjectName(QStringLiteral("broadcastDesigner"));
                designer->setText(tr("Designer"));
                designer->setFixedHeight(20);
                designer->setToolTip(tr("Templates of this graphic with a live preview (Ctrl+Alt+T)"));
                designer->setFocusPolicy(Qt::TabFocus);
                line->addWidget(designer);
                panel.addRow(row);
                QObject::connect(kinds, qOverload<int>(&QComboBox::activated), &panel,
                                 [&panel](int index) { panel.applyBroadcastGraphic(index); });
                QObject::connect(designer, &QToolButton::clicked, &panel, [&panel] { emit panel.designerRequested(); });
                connectColour(panel, accent, broadcastKindColour,
                              QT_TRANSLATE_NOOP("editor::EffectControls", "Accent colour"),
                              QT_TRANSLATE_NOOP("editor::EffectControls", "Accent colour"));
                // The word "btext" differs from the "text" of titles and the "mtext" of motion
                // graphics, so typing in one of these boxes never shares a merge key with another.
                QPlainTextEdit *words = wordsBox(panel, QStringLiteral("broadcastWords"),
                                                 tr("One line each: the words of the graphic"), QStringLiteral("btext"));
                panel.addRefresh([&panel, kinds, accent, words] {
                    const Clip &c = *panel.pictureClip();
                    // The clamped kind is used only for display, so that the list, sample and hint
                    // have a valid entry; the clip keeps its stored number.
                    const int kind = std::clamp(c.fx->overlay, 0, broadcastKindCount() - 1);
                    kinds->setCurrentIndex(kind);
                    setStyleSheetIfChanged(accent, colorSwatchStyle(shownColour(c, broadcastKindColour)));
                    // An empty box shows the kind's own sample words.
                    words->setPlaceholderText(broadcastSampleText(kind, 0));
                    showWordsHint(words, broadcastHint(kind));
                    fillWords(words, c.fx->text);
                });
            }};
}

EffectRowGroup motionGraphicRowGroup()
{
    return {3, QT_TRANSLATE_NOOP("editor::EffectControls", "Motion graphic"), 64, false, [](EffectControls &panel) {
                auto *row = new QWidget;
                row->setObjectName(QStringLiteral("motionRow"));
                QHBoxLayout *line = kindLine(row);
                QComboBox *kinds = kindList(QStringLiteral("motionKind"), 24, line);
                fillMotionKinds(kinds);
                QToolButton *accent = colourButton(QStringLiteral("motionAccent"), tr("Accent colour"), line);
                auto *font = new QFontComboBox;
                font->setObjectName(QStringLiteral("motionFont"));
                font->setFocusPolicy(Qt::TabFocus);
                font->setFixedWidth(120);
                font->setToolTip(tr("Font of the words"));
                line->addWidget(font);
                panel.addRow(row);
                QObject::connect(kinds, qOverload<int>(&QComboBox::activated), &panel, [&panel, kinds](int index) {
                    // Read from the item data, since headings make row and kind differ. A heading
                    // gives -1 and changes nothing.
                    const int kind = kinds->itemData(index).toInt();
                    if (kind >= 0)
                        panel.applyMotionGraphic(kind);
                });
                connectColour(panel, accent, motionKindColour,
                              QT_TRANSLATE_NOOP("editor::EffectControls", "Accent colour"),
                              QT_TRANSLATE_NOOP("editor::EffectControls", "Accent colour"));
                QObject::connect(font, &QFontComboBox::currentFontChanged, &panel, [&panel](const QFont &f) {
                    const Clip *c = panel.pictureClip();
                    const QString family = f.family();
                    // Choosing the font the clip already has makes no edit.
                    if (!c || c->fx->font == family)
                        return;
                    editWords(panel, tr("Font of the words"), QString(),
                              [family](Clip &clip) { clip.fx->font = family; });
                });
                QPlainTextEdit *words =
                    wordsBox(panel, QStringLiteral("motionWords"), tr("One line each: the words or numbers of the graphic"),
                             QStringLiteral("mtext"));
                panel.addRefresh([&panel, kinds, accent, font, words] {
                    const Clip &c = *panel.pictureClip();
                    // Clamped before the lookup, so a kind added to the list below always lies
                    // within the table.
                    const int kind = std::clamp(c.fx->overlay, 0, MotionGraphics::count() - 1);
                    // A kind from a marketplace pack is listed at the end once it is on a clip.
                    if (kinds->findData(kind) < 0)
                        kinds->addItem(QStringLiteral("    ") + MotionGraphics::name(kind), kind);
                    // Searched again, because the kind may just have been added. With two headings
                    // above it and no earlier kind skipped, kind 12 sits in row 14.
                    kinds->setCurrentIndex(kinds->findData(kind));
                    words->setPlaceholderText(MotionGraphics::sampleText(kind));
                    showWordsHint(words, MotionGraphics::hint(kind));
                    setStyleSheetIfChanged(accent, colorSwatchStyle(shownColour(c, motionKindColour)));
                    font->setCurrentFont(QFont(c.fx->font.isEmpty() ? kDefaultTitleFont : c.fx->font));
                    fillWords(words, c.fx->text);
                });
            }};
}

EffectRowGroup overlayRowGroup()
{
    return {8, QT_TRANSLATE_NOOP("editor::EffectControls", "Animated overlay"), 16, false, [](EffectControls &panel) {
                auto *row = new QWidget;
                row->setObjectName(QStringLiteral("overlayRow"));
                QHBoxLayout *line = kindLine(row);
                QComboBox *kinds = kindList(QStringLiteral("overlayKind"), 26, line);
                // The row number is the kind here as well, so applyOverlay gets the index as it
                // is.
                for (int k = 0; k < Overlays::count(); ++k)
                    kinds->addItem(Overlays::name(k));
                QToolButton *colour = colourButton(QStringLiteral("overlayColour"), tr("Colour"), line);
                panel.addRow(row);
                QObject::connect(kinds, qOverload<int>(&QComboBox::activated), &panel,
                                 [&panel](int index) { panel.applyOverlay(index); });
                // The dialog is titled "Colour", while the edit is named "Overlay colour".
                connectColour(panel, colour, overlayKindColour, QT_TRANSLATE_NOOP("editor::EffectControls", "Colour"),
                              QT_TRANSLATE_NOOP("editor::EffectControls", "Overlay colour"));
                panel.addRefresh([&panel, kinds, colour] {
                    const Clip &c = *panel.pictureClip();
                    kinds->setCurrentIndex(std::clamp(c.fx->overlay, 0, Overlays::count() - 1));
                    setStyleSheetIfChanged(colour, colorSwatchStyle(shownColour(c, overlayKindColour)));
                });
            }};
}

// The particle kind list above the twelve particle keyframe rows.
EffectRowGroup particlesRowGroup()
{
    return {9, QT_TRANSLATE_NOOP("editor::EffectControls", "Particles"), 4, false, [](EffectControls &panel) {
                auto *row = new QWidget;
                row->setObjectName(QStringLiteral("particlesRow"));
                row->setFixedHeight(30);
                auto *line = new QHBoxLayout(row);
                line->setContentsMargins(24, 1, 0, 1);
                auto *label = new QLabel(tr("Kind"));
                label->setFont(uiFont(12, 600));
                line->addWidget(label, 1);
                auto *kinds = new QComboBox;
                kinds->setObjectName(QStringLiteral("particlesKind"));
                kinds->setFocusPolicy(Qt::TabFocus);
                for (int k = 0; k < particleKindCount(); ++k)
                    kinds->addItem(particleKindName(k));
                line->addWidget(kinds);
                panel.addRow(row);
                // The rows appear in the order of this list.
                for (int id : {PartRate, PartSize, PartSpeed, PartGravity, PartWind, PartSpread, PartLife,
                               PartTurbulence, PartEmitX, PartEmitY, PartAreaW, PartAreaH})
                    panel.addRow(panel.paramRow(id));
                QObject::connect(kinds, qOverload<int>(&QComboBox::activated), &panel,
                                 [&panel](int index) { panel.applyParticles(index); });
                panel.addRefresh([&panel, kinds] {
                    // Particles keep their kind in a field of their own, not in overlay. It is
                    // clamped for display only, so a number outside the list selects the nearest
                    // entry and the clip is not changed.
                    kinds->setCurrentIndex(std::clamp(panel.pictureClip()->fx->particles, 0, particleKindCount() - 1));
                });
            }};
}

} // namespace editor
