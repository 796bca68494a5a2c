/*
 * Turns the user guide's HTML into topics with short feature titles, using patterns rather than an
 * HTML parser, so the guide has to keep to the plain tag forms matched here. parseFeatureGuide
 * cuts the text at its headings, lets listItem split list entries into title and text, takes table
 * rows as ready pairs, and sorts the topics by their place in featureGroups. Patterns and groups
 * are built at first use and then shared.
 */
#include "editor/catalog/featureguide.h"

#include <QRegularExpression>
#include <QTextDocumentFragment>

#include <algorithm>

namespace editor {

namespace {

constexpr int kSentenceLimit = 70;
constexpr int kTitleLimit = 60;
const QChar kEllipsis(0x2026);

using RE = QRegularExpression;

const RE &headingPattern()
{
    static const RE re(QStringLiteral("<h2 id=\"([^\"]+)\">(.*?)</h2>"));
    return re;
}
const RE &itemPattern()
{
    static const RE re(QStringLiteral("<li>(.*?)</li>"), RE::DotMatchesEverythingOption);
    return re;
}
const RE &boldLeadPattern()
{
    static const RE re(QStringLiteral("^<b>(.*?)</b>\\s*(.*)$"), RE::DotMatchesEverythingOption);
    return re;
}
// Accepts a full stop, a colon or the Armenian full stop at the end of a bold lead.
const RE &leadEndPattern()
{
    static const RE re(QStringLiteral("[.:\u0589]\\s*$"));
    return re;
}
// A break needs white space after it and no neighbouring dot, so neither "2.5" nor "..." ends a
// title.
const RE &sentenceBreakPattern()
{
    static const RE re(QStringLiteral("(?<!\\.)[.:\u0589\u055D](?!\\.)\\s"));
    return re;
}
// The word boundary keeps "b" from matching longer names: "<b>" and "</br>" stay, while "<body>"
// and "<a href=...>" go. Just the tags are removed, not the text between them.
const RE &foreignTagPattern()
{
    static const RE re(QStringLiteral("<(?!/?(b|i|br)\\b)[^>]+>"));
    return re;
}
const RE &dotsPattern()
{
    static const RE re(QStringLiteral("\\.{2,}"));
    return re;
}
const RE &rowPattern()
{
    static const RE re(QStringLiteral("<tr><td>(.*?)</td><td>(.*?)</td></tr>"));
    return re;
}

QString keepSimpleTags(QString html)
{
    return html.remove(foreignTagPattern()).trimmed();
}

// Finds a title in one of two ways. "<b>Trim.</b> Cuts the end" gives the title "Trim" and the
// text "Cuts the end"; without such a lead the title is cut from the plain text and the text keeps
// the whole entry.
FeatureItem listItem(const QString &raw)
{
    const QString item = raw.trimmed();
    FeatureItem f;
    const auto lead = boldLeadPattern().match(item);
    bool done = false;
    if (lead.hasMatch()) {
        const QString bold = featurePlainText(lead.captured(1));
        const auto end = leadEndPattern().match(bold);
        // Bold words without closing punctuation are taken as emphasis inside a sentence, not as a
        // title, and fall through to the second way.
        if (end.hasMatch()) {
            f.title = bold.left(end.capturedStart());
            f.text = keepSimpleTags(lead.captured(2));
            done = true;
        }
    }
    if (!done) {
        const QString plain = featurePlainText(item);
        const auto brk = sentenceBreakPattern().match(plain);
        if (brk.hasMatch() && brk.capturedStart() < kSentenceLimit) {
            f.title = plain.left(brk.capturedStart());
        } else if (plain.size() <= kTitleLimit) {
            f.title = plain;
        } else {
            const QString head = plain.left(kTitleLimit);
            // Cuts at the last space within the first 60 characters so that no word is split; a
            // single longer word is cut at 60.
            const int space = head.lastIndexOf(QLatin1Char(' '));
            f.title = (space < 0 ? head : head.left(space)) + kEllipsis;
        }
        f.text = keepSimpleTags(item);
    }
    f.title.replace(dotsPattern(), QString(kEllipsis));
    return f;
}

} // namespace

QString featurePlainText(const QString &html)
{
    return QTextDocumentFragment::fromHtml(html).toPlainText().simplified();
}

const QList<FeatureGroup> &featureGroups()
{
    static const QList<FeatureGroup> groups = {
        {QT_TRANSLATE_NOOP("editor::FeatureList", "Getting started"), {"start", "screen", "media"}},
        {QT_TRANSLATE_NOOP("editor::FeatureList", "Montage"), {"timeline", "editing", "sequences", "transitions", "keyframes"}},
        {QT_TRANSLATE_NOOP("editor::FeatureList", "Picture and graphics"), {"effects", "titles", "motion", "colour", "vfx"}},
        {QT_TRANSLATE_NOOP("editor::FeatureList", "Sound and text"), {"audio", "subtitles"}},
        {QT_TRANSLATE_NOOP("editor::FeatureList", "Air, team and export"), {"broadcast", "team", "export"}},
        {QT_TRANSLATE_NOOP("editor::FeatureList", "System"), {"performance", "keys"}},
    };
    return groups;
}

int featureGroupOf(const QString &topicId)
{
    const auto &groups = featureGroups();
    for (int i = 0; i < groups.size(); ++i) {
        if (groups[i].topicIds.contains(topicId, Qt::CaseSensitive))
            return i;
    }
    // One past the last group, which makes the sort in parseFeatureGuide put unknown topics at the
    // end.
    return int(groups.size());
}

QList<FeatureTopic> parseFeatureGuide(const QString &html)
{
    QString text = html;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    // Positions refer to text after its line ends were changed, so that string must stay untouched
    // while bodies are cut from it.
    struct Heading
    {
        qsizetype start, end;
        QString id, title;
    };
    QList<Heading> headings;
    auto it = headingPattern().globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        headings.append({m.capturedStart(), m.capturedEnd(), m.captured(1), featurePlainText(m.captured(2))});
    }

    QList<FeatureTopic> topics;
    for (int i = 0; i < headings.size(); ++i) {
        // A topic runs to the start of the next heading, the last one to the end of the text;
        // anything before the first heading is ignored.
        const qsizetype bodyEnd = i + 1 < headings.size() ? headings[i + 1].start : text.size();
        const QString body = text.mid(headings[i].end, bodyEnd - headings[i].end);
        FeatureTopic topic{headings[i].id, headings[i].title, {}};
        auto items = itemPattern().globalMatch(body);
        while (items.hasNext())
            topic.features.append(listItem(items.next().captured(1)));
        // Rows are collected in a second pass, so they follow the list items even where the guide
        // has a table first.
        auto rows = rowPattern().globalMatch(body);
        while (rows.hasNext()) {
            const auto m = rows.next();
            topic.features.append({featurePlainText(m.captured(1)), keepSimpleTags(m.captured(2))});
        }
        if (!topic.features.isEmpty())
            topics.append(topic);
    }
    // The sort compares groups alone and relies on being stable to keep the guide's order inside a
    // group.
    std::stable_sort(topics.begin(), topics.end(), [](const FeatureTopic &a, const FeatureTopic &b) {
        return featureGroupOf(a.id) < featureGroupOf(b.id);
    });
    return topics;
}

int featureCount(const QList<FeatureTopic> &topics)
{
    int n = 0;
    for (const FeatureTopic &t : topics)
        n += int(t.features.size());
    return n;
}

} // namespace editor
