/*
 * Draws a push button whose label moves to two smaller lines when one line does not fit. The
 * choice is made afresh from the current text, font and width on each query and each paint, so no
 * state has to be kept in step. Painting and the shown properties share that one test and
 * therefore agree.
 */
#include "studio/ui/widgets/twolinekey.h"

#include <QFontMetrics>
#include <QMenu>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace {

constexpr int kTwoLinePixels = 11;

int longestLine(const QFontMetrics &fm, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(u'\n'))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

} // namespace

QString TwoLineKey::brokenText(const QString &text)
{
    // A line breaks at a space or at a soft hyphen, which then shows as the
    // language's hyphen; of those, where the longer line is the shortest. A
    // mark before the first word ("▶  Subscribe") stays with it.
    constexpr QChar kSoftHyphen(0x00AD);
    const auto letters = [](const QString &s) {
        return std::any_of(s.begin(), s.end(), [](QChar c) { return c.isLetterOrNumber(); });
    };
    QString best;
    // Starting at the full length means a break must shorten the longest line to count. "Add New
    // Source" offers 10 letters, then 7 with "Add New" over "Source", which wins; on a tie the
    // earlier break stays.
    qsizetype bestLongest = text.size();
    const auto offer = [&best, &bestLongest](const QString &first, const QString &second) {
        const qsizetype longest = std::max(first.size(), second.size());
        if (longest < bestLongest) {
            best = first + u'\n' + second;
            bestLongest = longest;
        }
    };
    const QString plain = QString(text).remove(kSoftHyphen);
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        const QString before = QString(text.left(i)).remove(kSoftHyphen).trimmed();
        const QString after = QString(text.mid(i + 1)).remove(kSoftHyphen).trimmed();
        // In a run of spaces only the last one can break, and never when just a mark stands before
        // it.
        if (text[i] == u' ' && text[i + 1] != u' ' && letters(before))
            offer(before, after);
        else if (text[i] == kSoftHyphen && letters(before))
            offer(before + (text[i - 1].script() == QChar::Script_Armenian ? QChar(0x058A) : QChar(u'-')), after);
    }
    if (!best.isEmpty())
        return best;
    // One word after a mark: the mark stands over it.
    const qsizetype word = std::find_if(plain.begin(), plain.end(), [](QChar c) { return c.isLetterOrNumber(); }) - plain.begin();
    const QString mark = plain.left(word).trimmed();
    // "▶  Subscribe" becomes the mark over the word. A mark that touches its word, as in "#1", is
    // not split off.
    if (word < plain.size() && !mark.isEmpty() && plain.left(word) != mark)
        return mark + u'\n' + plain.mid(word);
    return plain;
}

QFont TwoLineKey::twoLineFont() const
{
    QFont small = font();
    // pixelSize() is -1 for a font set in points, which then gets 11; a 9 pixel font stays at 9
    // rather than growing.
    small.setPixelSize(std::min(kTwoLinePixels, small.pixelSize() > 0 ? small.pixelSize() : kTwoLinePixels));
    return small;
}

int TwoLineKey::oneLineAdvance(const QString &text) const
{
    // Mnemonic ampersands and soft hyphens take no room on one line, so they are not measured.
    return QFontMetrics(font()).horizontalAdvance(QString(text).remove(u'&').remove(QChar(0x00AD)));
}

int TwoLineKey::twoLineAdvance(const QString &text) const
{
    const QString broken = brokenText(QString(text).remove(u'&'));
    if (!broken.contains(u'\n'))
        return oneLineAdvance(text);
    return longestLine(QFontMetrics(twoLineFont()), broken);
}

int TwoLineKey::shownRoom() const
{
    QStyleOptionButton opt;
    initStyleOption(&opt);
    int room = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this).width();
    if (!icon().isNull())
        room -= iconSize().width() + 4;
    if (menu())
        room -= style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, this);
    return room;
}

bool TwoLineKey::onTwoLines() const
{
    // A text that cannot break stays on one line even when it is too wide.
    return oneLineAdvance(text()) > shownRoom() && brokenText(text()).contains(u'\n');
}

QString TwoLineKey::shownText() const
{
    const QString drawn = QString(text()).remove(u'&');
    return onTwoLines() ? brokenText(drawn) : QString(drawn).remove(QChar(0x00AD));
}

QFont TwoLineKey::shownFont() const
{
    return onTwoLines() ? twoLineFont() : font();
}

void TwoLineKey::paintEvent(QPaintEvent *event)
{
    if (!onTwoLines()) {
        QPushButton::paintEvent(event);
        return;
    }
    // The style draws the key and its arrow; the two lines take the key's
    // whole height within its frame, which the style's padding would cut.
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // The label is emptied so that the style does not draw it beneath the two lines.
    opt.text.clear();
    p.drawControl(QStyle::CE_PushButton, opt);
    QRect lines = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
    lines.setTop(1);
    // QRect's bottom is inclusive: a key 30 high gives rows 1 to 28, one pixel free at each edge.
    lines.setBottom(height() - 2);
    if (menu())
        lines.setRight(lines.right() - style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, this));
    p.setFont(twoLineFont());
    // The ampersands stay in this text, unlike in shownText, because the style turns them into
    // mnemonic underlines.
    style()->drawItemText(&p, lines, Qt::AlignCenter | Qt::TextShowMnemonic, opt.palette, isEnabled(),
                          brokenText(text()), QPalette::ButtonText);
}
