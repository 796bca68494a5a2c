#pragma once

// What a window shows as text, as a user meets it: the visible widgets'
// texts, and those of them that do not fit their room.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionTab>
#include <QStyleOptionToolButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBoundaryFinder>
#include <QTextDocumentFragment>
#include <QToolBox>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <functional>

namespace testsupport {

struct ShownText
{
    QString text;
    QString where; // the widget's class and the nearest object names
};

// Class and object names from the widget up to its window, to find it again.
inline QString widgetPath(const QWidget *w)
{
    QStringList names;
    for (const QWidget *p = w; p; p = p->isWindow() ? nullptr : p->parentWidget())
        if (!p->objectName().isEmpty())
            names.prepend(p->objectName());
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), names.join(u'/'));
}

// The widgets of a part of a window: the part itself (unless it is the window) and all within it.
inline QList<QWidget *> partWidgets(const QWidget *root)
{
    QList<QWidget *> out = root->findChildren<QWidget *>();
    if (!root->isWindow())
        out.prepend(const_cast<QWidget *>(root));
    return out;
}

// A label's or key's text as drawn: without the mnemonic marks, rich text as plain.
inline QString drawnText(const QString &text, bool rich)
{
    if (rich)
        return QTextDocumentFragment::fromHtml(text).toPlainText().trimmed();
    QString out = text;
    out.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    out.remove(u'&');
    out.replace(u'\x01', u'&');
    // A tab separates a menu entry's key, which is no text.
    return out.section(u'\t', 0, 0).trimmed();
}

inline bool isRich(const QLabel *label)
{
    return label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

inline void addMenuTexts(const QMenu *menu, const QString &where, QList<ShownText> &out, int depth = 0)
{
    if (!menu || depth > 4)
        return;
    if (!menu->title().isEmpty())
        out.append({drawnText(menu->title(), false), where});
    for (QAction *a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        if (!a->text().isEmpty())
            out.append({drawnText(a->text(), false), where + QStringLiteral(" menu")});
        addMenuTexts(a->menu(), where, out, depth + 1);
    }
}

// Every text the shown window (or a part of it) shows in its visible widgets:
// keys, labels, group titles, tabs, menus of keys and the menu bar, list items
// of drop-down lists, table headers, placeholders of lines and text boxes and
// the window title.
// Widgets of other windows (dialogs, tool windows) are not walked.
inline QList<ShownText> shownTexts(const QWidget *root)
{
    QList<ShownText> out;
    const auto add = [&out](const QString &text, const QWidget *w) {
        if (!text.isEmpty())
            out.append({text, widgetPath(w)});
    };
    const QWidget *window = root->window();
    if (root == window)
        add(window->windowTitle(), window);
    for (const QWidget *w : partWidgets(root)) {
        if (w->window() != window || !w->isVisible())
            continue;
        // A widget that draws its own text says what it draws.
        if (w->metaObject()->indexOfProperty("shownText") >= 0 || w->property("shownText").isValid())
            add(w->property("shownText").toString(), w);
        if (auto *b = qobject_cast<const QAbstractButton *>(w)) {
            add(drawnText(b->text(), false), w);
            if (auto *p = qobject_cast<const QPushButton *>(w))
                addMenuTexts(p->menu(), widgetPath(w), out);
            if (auto *t = qobject_cast<const QToolButton *>(w))
                addMenuTexts(t->menu(), widgetPath(w), out);
        } else if (auto *l = qobject_cast<const QLabel *>(w)) {
            add(drawnText(l->text(), isRich(l)), w);
        } else if (auto *g = qobject_cast<const QGroupBox *>(w)) {
            add(drawnText(g->title(), false), w);
        } else if (auto *t = qobject_cast<const QTabBar *>(w)) {
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabVisible(i))
                    add(drawnText(t->tabText(i), false), w);
        } else if (auto *c = qobject_cast<const QComboBox *>(w)) {
            for (int i = 0; i < c->count(); ++i)
                add(c->itemText(i), w);
        } else if (auto *h = qobject_cast<const QHeaderView *>(w)) {
            if (const QAbstractItemModel *m = h->model())
                for (int i = 0; i < h->count(); ++i)
                    if (!h->isSectionHidden(i))
                        add(m->headerData(i, h->orientation(), Qt::DisplayRole).toString(), w);
        } else if (auto *e = qobject_cast<const QLineEdit *>(w)) {
            if (e->text().isEmpty())
                add(e->placeholderText(), w);
        } else if (auto *p = qobject_cast<const QPlainTextEdit *>(w)) {
            if (p->toPlainText().isEmpty())
                add(p->placeholderText(), w);
        } else if (auto *bar = qobject_cast<const QMenuBar *>(w)) {
            for (QAction *a : bar->actions())
                if (a->isVisible()) {
                    add(drawnText(a->text(), false), w);
                    addMenuTexts(a->menu(), widgetPath(w), out);
                }
        }
    }
    return out;
}

// The shown texts of a window (or a part of it) that hold an English word,
// as a window in another language must not: two Latin letters or more with a
// small one among them, once the names of products, formats and codecs kept
// in every language are taken out.
inline QStringList englishLeft(const QWidget *root)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z]*[a-z][A-Za-z]*"));
    static const QStringList names{QStringLiteral("Windows Media Foundation"),
                                   QStringLiteral("Intel Quick Sync"),
                                   QStringLiteral("Dolby Digital"),
                                   QStringLiteral("Apple Lossless"),
                                   QStringLiteral("QuickTime"),
                                   QStringLiteral("Matroska"),
                                   QStringLiteral("ProRes"),
                                   QStringLiteral("DNxHR"),
                                   QStringLiteral("WebM"),
                                   QStringLiteral("Opus"),
                                   QStringLiteral("Plus")};
    QStringList left;
    for (const ShownText &t : shownTexts(root)) {
        QString rest = t.text;
        for (const QString &name : names)
            rest.remove(name);
        for (auto m = word.globalMatch(rest); m.hasNext();) {
            if (m.next().capturedLength() >= 2) {
                left << QStringLiteral("%1  [%2]").arg(t.text, t.where);
                break;
            }
        }
    }
    left.removeDuplicates();
    return left;
}

// The advance of the widest line of a text.
inline int longestLine(const QFontMetrics &fm, const QString &text)
{
    int need = 0;
    for (const QString &line : text.split(u'\n'))
        need = std::max(need, fm.horizontalAdvance(line));
    return need;
}

struct CutText
{
    QString text;
    QString where;
    int need = 0; // the text's advance with what is drawn beside it
    int room = 0; // where the style draws it
};

// A label that shows its text shortened on purpose: elided, with the whole
// text as its tool tip. A key shows its whole name.
inline bool deliberatelyElided(const QString &text, const QWidget *w)
{
    return qobject_cast<const QLabel *>(w) && (text.contains(QChar(0x2026)) || text.endsWith(QLatin1String("..")))
        && !w->toolTip().isEmpty();
}

// A key whose program cut its name short to fit, the whole name leading its
// tool tip: eliding that tip to the key's text width gives the key's text.
inline bool cutByTheProgram(const QString &text, const QWidget *w, const QFontMetrics &fm)
{
    if (qobject_cast<const QLabel *>(w) || !text.contains(QChar(0x2026)))
        return false;
    const QString tip = w->toolTip().section(u'\n', 0, 0);
    return !tip.isEmpty() && fm.elidedText(tip, Qt::ElideRight, fm.horizontalAdvance(text)) == text;
}

// How much of the widget's width its parents cut off at the sides. A widget a
// scroll area has moved out of sight above or below is not cut: it shows
// whole once scrolled to.
inline int clippedWidth(const QWidget *w)
{
    int left = 0;
    int right = w->width();
    for (const QWidget *a = w->parentWidget(); a; a = a->parentWidget()) {
        const int x = w->mapFrom(a, QPoint(0, 0)).x();
        left = std::max(left, x);
        right = std::min(right, x + a->width());
        if (a->isWindow())
            break;
    }
    return w->width() - std::max(0, right - left);
}

// How much of the widget's width the visible widgets drawn after it cover:
// its own later siblings, and the later siblings of each of its parents.
inline int coveredWidth(const QWidget *w)
{
    const QRect mine(QPoint(0, 0), w->size());
    int covered = 0;
    for (const QWidget *a = w; a && !a->isWindow(); a = a->parentWidget()) {
        const QWidget *parent = a->parentWidget();
        // A scroll area's bars stand beside its view, over what is scrolled out of sight.
        if (!parent || qobject_cast<const QAbstractScrollArea *>(parent))
            break;
        bool after = false;
        for (const QObject *o : parent->children()) {
            if (o == a) {
                after = true;
                continue;
            }
            auto *s = qobject_cast<const QWidget *>(o);
            if (!after || !s || !s->isVisible() || s->isWindow())
                continue;
            const QRect over = QRect(w->mapFrom(parent, s->geometry().topLeft()), s->size()).intersected(mine);
            if (over.height() > w->height() / 2)
                covered = std::max(covered, over.width());
        }
    }
    return covered;
}

// The tabs of a visible tab bar that the bar elides.
inline void addCutTabs(const QTabBar *bar, QList<CutText> &out)
{
    const QFontMetrics fm(bar->font());
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i) || bar->tabText(i).isEmpty())
            continue;
        // Where the bar draws the tab's text, as it measures it before eliding.
        QStyleOptionTab opt;
        opt.initFrom(bar);
        opt.shape = bar->shape();
        opt.rect = bar->tabRect(i);
        opt.text = bar->tabText(i);
        opt.icon = bar->tabIcon(i);
        opt.iconSize = bar->iconSize();
        const int room = bar->style()->subElementRect(QStyle::SE_TabBarTabText, &opt, bar).width();
        // A tool tip with the whole text is no excuse: the tab itself shows it cut.
        const int need = fm.size(Qt::TextShowMnemonic, opt.text).width();
        if (need > room)
            out.append({drawnText(opt.text, false), widgetPath(bar), need, room});
    }
}

// The visible keys and labels of the window (or a part of it) whose text is wider than the
// room its style leaves it, measured with the widget's own font and the
// style's margins. Word-wrapped and rich-text labels take what room they need.
// A widget that draws its own text says what it draws, in which face and in
// how much room, by its properties shownText, shownFont and shownRoom.
inline QList<CutText> cutTexts(const QWidget *root)
{
    QList<CutText> out;
    const QWidget *window = root->window();
    for (QWidget *w : partWidgets(root)) {
        if (w->window() != window || !w->isVisible() || w->width() <= 0)
            continue;
        const QFontMetrics fm(w->font());
        QString text;
        int need = 0;
        int room = 0;
        if (auto *bar = qobject_cast<QTabBar *>(w)) {
            addCutTabs(bar, out);
            continue;
        }
        if (w->metaObject()->indexOfProperty("shownText") >= 0 || w->property("shownText").isValid()) {
            text = w->property("shownText").toString();
            need = longestLine(QFontMetrics(w->property("shownFont").value<QFont>()), text);
            room = w->property("shownRoom").toInt();
        } else if (auto *p = qobject_cast<QPushButton *>(w)) {
            text = drawnText(p->text(), false);
            QStyleOptionButton opt;
            opt.initFrom(p);
            opt.text = p->text();
            opt.icon = p->icon();
            opt.iconSize = p->iconSize();
            if (p->menu())
                opt.features |= QStyleOptionButton::HasMenu;
            if (p->isFlat())
                opt.features |= QStyleOptionButton::Flat;
            need = longestLine(fm, text);
            if (!p->icon().isNull())
                need += p->iconSize().width() + 4;
            if (p->menu())
                need += p->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, p);
            room = p->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, p).width();
        } else if (auto *t = qobject_cast<QToolButton *>(w)) {
            // A key with an icon shown alone draws no text.
            if (!t->icon().isNull()
                && (t->toolButtonStyle() == Qt::ToolButtonIconOnly || t->toolButtonStyle() == Qt::ToolButtonFollowStyle))
                continue;
            text = drawnText(t->text(), false);
            QStyleOptionToolButton opt;
            opt.initFrom(t);
            opt.subControls = QStyle::SC_ToolButton;
            if (t->popupMode() == QToolButton::MenuButtonPopup)
                opt.subControls |= QStyle::SC_ToolButtonMenu;
            opt.features = t->popupMode() == QToolButton::MenuButtonPopup ? QStyleOptionToolButton::MenuButtonPopup
                                                                          : QStyleOptionToolButton::None;
            if (t->menu() || t->popupMode() != QToolButton::DelayedPopup)
                opt.features |= QStyleOptionToolButton::HasMenu;
            const int fw = t->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, t);
            need = longestLine(fm, text);
            if (t->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !t->icon().isNull())
                need += t->iconSize().width() + 4;
            room = t->style()->subControlRect(QStyle::CC_ToolButton, &opt, QStyle::SC_ToolButton, t).width() - 2 * fw;
        } else if (auto *c = qobject_cast<QAbstractButton *>(w);
                   c && (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w))) {
            text = drawnText(c->text(), false);
            QStyleOptionButton opt;
            opt.initFrom(c);
            opt.text = c->text();
            need = fm.horizontalAdvance(text);
            const auto element = qobject_cast<QCheckBox *>(w) ? QStyle::SE_CheckBoxContents
                                                              : QStyle::SE_RadioButtonContents;
            room = c->style()->subElementRect(element, &opt, c).width();
        } else if (auto *l = qobject_cast<QLabel *>(w)) {
            // A label that draws its text only when it fits never shows it cut.
            if (l->wordWrap() || isRich(l) || l->text().isEmpty() || l->inherits("WholeTextLabel"))
                continue;
            text = l->text();
            need = longestLine(fm, text);
            room = l->contentsRect().width() - 2 * l->margin() - std::max(0, l->indent());
        } else {
            continue;
        }
        if (cutByTheProgram(text, w, fm)) {
            out.append({text, widgetPath(w), need, room});
            continue;
        }
        // What the parents cut off the widget, or a sibling drawn over it, is no room either.
        room -= clippedWidth(w);
        room -= coveredWidth(w);
        if (text.isEmpty() || need <= room || deliberatelyElided(text, w))
            continue;
        out.append({text, widgetPath(w), need, room});
    }
    return out;
}

// The cells of the visible lists and tables of the part of a window (those
// with column titles) whose text the cell cuts: wider than its room, or, in a
// view that wraps, a word wider than its line or lines beyond the row's
// height. Only the rows in view count.
inline QList<CutText> cutCells(const QWidget *root)
{
    QList<CutText> out;
    for (QWidget *w : partWidgets(root)) {
        auto *view = qobject_cast<QTreeView *>(w);
        if (!view || view->window() != root->window() || !view->isVisible() || !view->model())
            continue;
        const QFontMetrics fm(view->font());
        const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
        const QRect shown = view->viewport()->rect();
        const int rows = view->model()->rowCount(view->rootIndex());
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < view->model()->columnCount(view->rootIndex()); ++column) {
                const QModelIndex index = view->model()->index(row, column, view->rootIndex());
                const QString text = index.data(Qt::DisplayRole).toString();
                const QRect at = view->visualRect(index);
                if (text.isEmpty() || view->isColumnHidden(column) || !shown.intersects(at))
                    continue;
                int room = at.width() - margin;
                if (!index.data(Qt::DecorationRole).isNull())
                    room -= view->iconSize().width() + 4;
                const QString where = QStringLiteral("%1 row %2 column %3").arg(widgetPath(view)).arg(row).arg(column);
                if (!view->wordWrap()) {
                    if (fm.horizontalAdvance(text) > room)
                        out.append({text, where, fm.horizontalAdvance(text), room});
                    continue;
                }
                for (const QString &word : text.split(u' ', Qt::SkipEmptyParts))
                    if (fm.horizontalAdvance(word) > room)
                        out.append({word, where, fm.horizontalAdvance(word), room});
                const int tall =
                    fm.boundingRect(QRect(0, 0, std::max(1, room), 100000), Qt::TextWordWrap, text).height();
                if (tall > at.height())
                    out.append({text, where + QStringLiteral(" (lines)"), tall, at.height()});
            }
    }
    return out;
}

// The visible drop-down lists of the part of a window whose shown entry is
// wider than the room the style leaves it, unless the list's tool tip leads
// with the whole entry.
inline QList<CutText> cutComboTexts(const QWidget *root)
{
    QList<CutText> out;
    for (QWidget *w : partWidgets(root)) {
        auto *c = qobject_cast<QComboBox *>(w);
        if (!c || c->window() != root->window() || !c->isVisible() || c->isEditable() || c->currentText().isEmpty())
            continue;
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = false;
        opt.currentText = c->currentText();
        opt.currentIcon = c->itemIcon(c->currentIndex());
        opt.iconSize = c->iconSize();
        int room = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c).width();
        if (!opt.currentIcon.isNull())
            room -= c->iconSize().width() + 4;
        room -= clippedWidth(c);
        const int need = QFontMetrics(c->font()).horizontalAdvance(c->currentText());
        if (need > room && !c->toolTip().startsWith(c->currentText()))
            out.append({c->currentText(), widgetPath(c), need, room});
    }
    return out;
}

// The column titles of the part's shown tables that their sections cut.
// Where sideways scrolling is counted, a section beyond the table's edge
// that its shown scroll bar brings into view is cut only by its own size.
inline QStringList cutColumns(QWidget *part, bool sidewaysScrolling = false)
{
    QStringList cut;
    for (QHeaderView *h : part->findChildren<QHeaderView *>()) {
        if (h->window() != part->window() || !h->isVisible() || h->orientation() != Qt::Horizontal || !h->model())
            continue;
        const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        const QFontMetrics fm(h->font());
        for (int i = 0; i < h->count(); ++i) {
            const QString text = h->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
            if (h->isSectionHidden(i) || text.isEmpty())
                continue;
            // What of the section stands within the header, the rest scrolled or cut away.
            const int at = h->sectionViewportPosition(i);
            auto *view = qobject_cast<QAbstractScrollArea *>(h->parentWidget());
            const bool scrolls = sidewaysScrolling && view && view->horizontalScrollBar()->isVisible();
            const int width = scrolls ? h->sectionSize(i) : std::min(h->sectionSize(i), h->width() - at);
            // A title written upwards has the header's height for its length, its line across the section.
            const bool upright = h->property("upright").toBool();
            const int room = (upright ? h->height() : width) - 2 * margin;
            if (fm.horizontalAdvance(text) > room || (upright && fm.height() > width))
                cut << QStringLiteral("column %1  (%2 > %3)").arg(text).arg(fm.horizontalAdvance(text)).arg(room);
        }
    }
    return cut;
}

// How much of the widget's height its parents cut off below or above; a
// scroll area that can be scrolled to it does not cut it.
inline int clippedHeight(const QWidget *w)
{
    int top = 0;
    int bottom = w->height();
    for (const QWidget *a = w->parentWidget(); a; a = a->parentWidget()) {
        if (auto *scroll = qobject_cast<const QAbstractScrollArea *>(a->parentWidget());
            scroll && scroll->viewport() == a && scroll->verticalScrollBar()->isVisible())
            break;
        const int y = w->mapFrom(a, QPoint(0, 0)).y();
        top = std::max(top, y);
        bottom = std::min(bottom, y + a->height());
        if (a->isWindow())
            break;
    }
    return w->height() - std::max(0, bottom - top);
}

// The visible keys and labels of the part of a window that have less height
// than the lines of their text: squeezed by a layout short of room, where
// they overlap their neighbours, or cut off at the foot or the head by the
// parents that hold them.
inline QList<CutText> cutInHeight(const QWidget *root)
{
    QList<CutText> out;
    const QWidget *window = root->window();
    for (QWidget *w : partWidgets(root)) {
        if (w->window() != window || !w->isVisible() || w->height() <= 0)
            continue;
        QString text;
        QFont font = w->font();
        int need = 0;
        if (w->metaObject()->indexOfProperty("shownText") >= 0 || w->property("shownText").isValid()) {
            text = w->property("shownText").toString();
            font = w->property("shownFont").value<QFont>();
        } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            auto *t = qobject_cast<QToolButton *>(w);
            if (t && !t->icon().isNull()
                && (t->toolButtonStyle() == Qt::ToolButtonIconOnly || t->toolButtonStyle() == Qt::ToolButtonFollowStyle))
                continue;
            text = drawnText(b->text(), false);
        } else if (auto *l = qobject_cast<QLabel *>(w)) {
            text = drawnText(l->text(), isRich(l));
            if (l->wordWrap() || isRich(l))
                need = l->heightForWidth(l->width());
        }
        if (text.isEmpty())
            continue;
        // The letters' own lines, wherever the widget draws them.
        if (need <= 0)
            need = QFontMetrics(font).height() * int(text.count(u'\n') + 1);
        const int room = w->height() - clippedHeight(w);
        if (need > room)
            out.append({text, widgetPath(w) + QStringLiteral(" (height)"), need, room});
    }
    return out;
}

// The word-wrapped labels of the part of a window that break a word: a
// word (what stands between two places a line may break) wider than the
// label's room is broken inside by Qt's wrapping.
inline QList<CutText> wrappedInsideWords(const QWidget *root)
{
    QList<CutText> out;
    const QWidget *window = root->window();
    for (QWidget *w : partWidgets(root)) {
        auto *l = qobject_cast<QLabel *>(w);
        if (!l || l->window() != window || !l->isVisible() || !l->wordWrap() || l->text().isEmpty())
            continue;
        const QFontMetrics fm(l->font());
        const int room = l->contentsRect().width() - 2 * l->margin() - std::max(0, l->indent()) - clippedWidth(l);
        const QString text = drawnText(l->text(), isRich(l));
        for (const QString &line : text.split(u'\n')) {
            QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, line);
            int from = 0;
            while (from < line.size()) {
                int to = int(breaks.toNextBoundary());
                if (to <= from)
                    to = int(line.size());
                const QString word = line.mid(from, to - from).trimmed();
                const int need = fm.horizontalAdvance(word);
                if (need > room)
                    out.append({word, widgetPath(l), need, room});
                from = to;
            }
        }
    }
    return out;
}

// The visible tab widgets, stacked widgets and tool boxes of the part of a window.
inline QList<QWidget *> pagedWidgets(QWidget *root)
{
    QList<QWidget *> out;
    for (QWidget *w : partWidgets(root)) {
        if (w->window() != root->window() || !w->isVisible())
            continue;
        // A tab widget's own stack turns with its tabs.
        const bool tabStack = qobject_cast<QStackedWidget *>(w) && qobject_cast<QTabWidget *>(w->parentWidget());
        if (qobject_cast<QTabWidget *>(w) || qobject_cast<QToolBox *>(w)
            || (qobject_cast<QStackedWidget *>(w) && !tabStack))
            out.append(w);
    }
    return out;
}

// Calls visit with the part of the window as it shows, then with each page a
// user or the program can turn to: every page of its tab widgets (but hidden
// tabs), stacked widgets and tool boxes made current in turn, pages within
// pages too. Each widget is left on the page it showed.
inline void forEachPage(QWidget *root, const std::function<void(QWidget *)> &visit)
{
    visit(root);
    for (QWidget *paged : pagedWidgets(root)) {
        auto *tabs = qobject_cast<QTabWidget *>(paged);
        auto *stack = qobject_cast<QStackedWidget *>(paged);
        auto *box = qobject_cast<QToolBox *>(paged);
        const int count = tabs ? tabs->count() : stack ? stack->count() : box->count();
        const int current = tabs ? tabs->currentIndex() : stack ? stack->currentIndex() : box->currentIndex();
        const auto turn = [&](int i) {
            if (tabs)
                tabs->setCurrentIndex(i);
            else if (stack)
                stack->setCurrentIndex(i);
            else
                box->setCurrentIndex(i);
            QCoreApplication::processEvents();
        };
        for (int i = 0; i < count; ++i) {
            if (i == current || (tabs && !tabs->isTabVisible(i)))
                continue;
            turn(i);
            QWidget *page = tabs ? tabs->widget(i) : stack ? stack->widget(i) : box->widget(i);
            if (page && page->isVisible())
                forEachPage(page, visit);
        }
        if (current >= 0 && current < count)
            turn(current);
    }
}

} // namespace testsupport
