/*
 * Measures and draws the rows of a feed list from the data roles of each item. sizeHint() wraps
 * the text to feedTextWidth() and adds fixed room for the badge line, and paint() draws the badge,
 * time, author and text inside the row that results. Both must use the same width and the same
 * boldness for the text, or a row comes out too short or too tall for what is drawn in it.
 */
#include "studio/audience/feeddelegate.h"

#include "common/look.h"
#include "studio/audience/audiencehub.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QPainter>

namespace {

// The feed window fills its items by its own copy of these two enums. The order of the roles and
// the bit values must stay equal in both places, or rows show the wrong data.
enum Role { IdRole = Qt::UserRole + 1, PlatformRole, AuthorRole, TextRole, TimeRole, FlagsRole };
enum Flag { QuestionFlag = 1, HiddenFlag = 2, ShownFlag = 4, OnAirFlag = 8 };
// The text starts 29 pixels below the row's top: 8 above the badge, 18 for the badge, 3 between.
// The other 8 are the space below, so text 32 high gives a row of 69.
constexpr int kRowExtra = 37;
// More than the feed's rows, so a full list is always found.
constexpr qsizetype kHeightsKept = 2000;
const QColor kAccent(0xf5, 0xa6, 0x23);
const QColor kOnAir(0xe8, 0x20, 0x2e);

QFont weighted(const QFont &base, bool bold)
{
    QFont f = base;
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    return f;
}

} // namespace

FeedDelegate::~FeedDelegate() = default;

int feedTextWidth(const QStyleOptionViewItem &option)
{
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    const int width = (view ? view->viewport()->width() : option.rect.width()) - 20;
    return std::max(120, width);
}

QSize FeedDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int flags = index.data(FlagsRole).toInt();
    const int w = feedTextWidth(option);
    // The cached heights hold for one width and font only, so a change of either empties them.
    // Passing the limit also empties the whole cache, and the rows are then measured again as they
    // are asked for.
    if (w != m_heightsWidth || option.font != m_heightsFont || m_heights.size() > kHeightsKept) {
        m_heights.clear();
        m_heightsWidth = w;
        m_heightsFont = option.font;
    }
    const QString text = index.data(TextRole).toString();
    // The prefix keeps the bold and the normal height of one text apart, as bold text may wrap to
    // more lines.
    const QString key = (flags & QuestionFlag ? QLatin1Char('b') : QLatin1Char('n')) + text;
    auto it = m_heights.constFind(key);
    if (it == m_heights.cend()) {
        const QFontMetrics metrics(weighted(option.font, flags & QuestionFlag));
        it = m_heights.insert(key, metrics.boundingRect(QRect(0, 0, w, 4000), Qt::TextWordWrap, text).height());
    }
    return QSize(w, *it + kRowExtra);
}

void FeedDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    const QRect r = option.rect;
    const int flags = index.data(FlagsRole).toInt();
    const bool hidden = flags & HiddenFlag;
    const bool selected = option.state & QStyle::State_Selected;
    QColor background = index.row() % 2 ? option.palette.color(QPalette::AlternateBase) : option.palette.color(QPalette::Base);
    if (flags & OnAirFlag)
        background = kOnAir.darker(190);
    else if (selected)
        background = kAccent.darker(330);
    painter->fillRect(r, background);
    if (selected)
        painter->fillRect(QRect(r.left(), r.top(), 3, r.height()), kAccent);

    const int platform = index.data(PlatformRole).toInt();
    QFont badgeFont = weighted(option.font, true);
    // A font sized in pixels reports a point size of -1, so the floor of 7 also gives such a font
    // a valid badge size.
    badgeFont.setPointSizeF(std::max(option.font.pointSizeF() - 1, 7.0));
    const QString name = AudienceHub::platformName(platform);
    const QRect badge(r.left() + 10, r.top() + 8, QFontMetrics(badgeFont).horizontalAdvance(name) + 12, 18);
    const QColor colour = AudienceHub::platformColour(platform);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(hidden ? LookColors::muted.darker(160) : colour);
    painter->drawRoundedRect(badge, 3, 3);
    painter->setFont(badgeFont);
    painter->setPen(colour.lightnessF() > 0.55 ? QColor(16, 16, 18) : QColor(Qt::white));
    painter->drawText(badge, Qt::AlignCenter, name);

    const QString time = index.data(TimeRole).toString();
    painter->setFont(option.font);
    painter->setPen(LookColors::muted);
    painter->drawText(QRect(badge.right() + 8, badge.top(), 60, badge.height()), Qt::AlignLeft | Qt::AlignVCenter, time);

    const QColor text = option.palette.color(QPalette::Text);
    painter->setFont(weighted(option.font, true));
    painter->setPen(hidden ? LookColors::muted : (flags & ShownFlag) ? kAccent : text);
    const int x2 = badge.right() + 8 + QFontMetrics(option.font).horizontalAdvance(time) + 8;
    QString author = index.data(AuthorRole).toString();
    if (flags & OnAirFlag)
        author += QStringLiteral("   \u25CF ") + QCoreApplication::translate("SocialChatWindow", "ON AIR");
    painter->drawText(QRect(x2, badge.top(), r.right() - x2 - 8, badge.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      author);

    // Bold for questions, just as sizeHint() measured it.
    QFont body = weighted(option.font, flags & QuestionFlag);
    body.setStrikeOut(hidden);
    painter->setFont(body);
    painter->setPen(hidden ? LookColors::muted.darker(130) : text);
    painter->drawText(QRect(r.left() + 10, badge.bottom() + 4, feedTextWidth(option), r.bottom() - badge.bottom() - 6),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, index.data(TextRole).toString());
    painter->restore();
}
