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
    // A mark before the first word ("▶  Subscribe") stays with it.
    qsizetype best = -1;
    qsizetype bestLongest = text.size();
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        if (text[i] != u' ' || text[i + 1] == u' ')
            continue;
        const QString before = text.left(i).trimmed();
        if (std::none_of(before.begin(), before.end(), [](QChar c) { return c.isLetterOrNumber(); }))
            continue;
        const qsizetype longest = std::max(before.size(), text.size() - i - 1);
        if (longest < bestLongest) {
            best = i;
            bestLongest = longest;
        }
    }
    if (best < 0)
        return text;
    return text.left(best).trimmed() + u'\n' + text.mid(best + 1).trimmed();
}

QFont TwoLineKey::twoLineFont() const
{
    QFont small = font();
    small.setPixelSize(std::min(kTwoLinePixels, small.pixelSize() > 0 ? small.pixelSize() : kTwoLinePixels));
    return small;
}

int TwoLineKey::oneLineAdvance(const QString &text) const
{
    return QFontMetrics(font()).horizontalAdvance(QString(text).remove(u'&'));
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
    return oneLineAdvance(text()) > shownRoom() && brokenText(text()).contains(u'\n');
}

QString TwoLineKey::shownText() const
{
    const QString drawn = QString(text()).remove(u'&');
    return onTwoLines() ? brokenText(drawn) : drawn;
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
    opt.text.clear();
    p.drawControl(QStyle::CE_PushButton, opt);
    QRect lines = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
    lines.setTop(1);
    lines.setBottom(height() - 2);
    if (menu())
        lines.setRight(lines.right() - style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, this));
    p.setFont(twoLineFont());
    style()->drawItemText(&p, lines, Qt::AlignCenter | Qt::TextShowMnemonic, opt.palette, isEnabled(),
                          brokenText(text()), QPalette::ButtonText);
}
