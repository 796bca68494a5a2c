/*
 * Shows the features parsed from the guide as searchable cards, with a list of topics at the side.
 * The constructor parses the guide once and builds the fixed frame; rebuild() then makes the topic
 * list and the scrolled cards anew for each change of the search text. The list rows and the
 * section headers are tied by index: a row stores the position of its header, and a click scrolls
 * to it.
 */
#include "editor/ui/help/featurelist.h"

#include "common/look.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace editor {

FeatureList::FeatureList(const QString &guideHtml, QWidget *parent)
    : QDialog(parent)
    , m_topics(parseFeatureGuide(guideHtml))
{
    setObjectName(QStringLiteral("featureList"));
    setWindowTitle(tr("All features of JORV Editor"));
    resize(1180, 780);
    // These rules find their labels and cards by object name, so the names set in rebuild() must
    // match. A colour such as %3 is filled in wherever it occurs.
    setStyleSheet(QStringLiteral(
        "QFrame#featureCard { background: %1; border: 1px solid %2; border-left: 3px solid %3; border-radius: 3px; }"
        "QLabel#featureTitle { color: %4; font-weight: 600; font-size: 14px; }"
        "QLabel#featureText { color: %5; font-size: 13px; }"
        "QLabel#topicName { color: %4; font-size: 17px; font-weight: 600; }"
        "QLabel#topicCount { color: %3; font-size: 12px; font-weight: 600; }"
        "QLabel#groupName { color: %3; font-size: 12px; font-weight: 600; letter-spacing: 1px; }")
                      .arg(LookColors::panel.name(), LookColors::line.name(), LookColors::brass.name(),
                           LookColors::text.name(), LookColors::muted.name()));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setSpacing(10);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(tr("Everything in the program"));
    title->setFont(uiFont(22, 600));
    header->addWidget(title);
    header->addSpacing(16);
    m_count = new QLabel;
    m_count->setStyleSheet(QStringLiteral("color: %1;").arg(LookColors::muted.name()));
    header->addWidget(m_count, 1);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("featureSearch"));
    m_search->setPlaceholderText(tr("Search: mask, track, subtitle..."));
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumWidth(320);
    header->addWidget(m_search);
    layout->addLayout(header);

    auto *body = new QHBoxLayout;
    body->setSpacing(12);
    m_topicList = new QListWidget;
    m_topicList->setObjectName(QStringLiteral("featureTopics"));
    m_topicList->setFixedWidth(250);
    body->addWidget(m_topicList);
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    body->addWidget(m_scroll, 1);
    layout->addLayout(body, 1);

    // Typing and setSearch() both arrive here through the field's signal; setting the text it
    // already has changes nothing and rebuilds nothing.
    connect(m_search, &QLineEdit::textChanged, this, [this] { rebuild(); });
    connect(m_topicList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { jumpToTopic(item->data(Qt::UserRole).toInt()); });
    // Must come last: it reads the search field and fills the list, the scroll area and the count
    // label.
    rebuild();
}

void FeatureList::setSearch(const QString &text)
{
    m_search->setText(text);
}

int FeatureList::featureCount() const
{
    // The qualified name picks the free function; the bare name would find this member. It counts
    // the whole guide, whatever the search.
    return editor::featureCount(m_topics);
}

void FeatureList::jumpToTopic(int index)
{
    // Also turns away group headings, whose rows carry -1.
    if (index < 0 || index >= m_sectionHeaders.size())
        return;
    // Headers are direct children of the scrolled widget, so y() is the scroll value that brings
    // one to the top. The bar limits it, so a topic near the end may stop lower.
    m_scroll->verticalScrollBar()->setValue(m_sectionHeaders[index]->y());
}

void FeatureList::rebuild()
{
    // Spaces alone count as no search and show everything.
    const QString filter = m_search->text().trimmed();
    auto *content = new QWidget;
    auto *box = new QVBoxLayout(content);
    box->setContentsMargins(0, 0, 8, 12);
    box->setSpacing(8);
    m_topicList->clear();
    // These pointers lead into the old content, which is deleted below, so they must not outlive
    // this rebuild.
    m_sectionHeaders.clear();
    m_shown = 0;
    int lastGroup = -1;
    const QString muted = LookColors::muted.name();
    const auto &groups = featureGroups();

    for (const FeatureTopic &topic : m_topics) {
        // A hit in the topic's title keeps all of its features, even those that don't contain the
        // word.
        const bool topicMatches = !filter.isEmpty() && topic.title.contains(filter, Qt::CaseInsensitive);
        // Points into m_topics, which stays unchanged while the cards are built.
        QList<const FeatureItem *> matching;
        for (const FeatureItem &f : topic.features) {
            if (filter.isEmpty() || topicMatches
                || QString(f.title + QLatin1Char(' ') + featurePlainText(f.text)).contains(filter, Qt::CaseInsensitive))
                matching.append(&f);
        }
        // A topic with no match gets neither row nor header, so indexes count the shown topics.
        if (matching.isEmpty())
            continue;

        const int group = featureGroupOf(topic.id);
        // A heading appears whenever the group differs from that of the last shown topic; topics
        // of one group must therefore stand together, or its heading repeats.
        if (group != lastGroup) {
            lastGroup = group;
            // A group number past the table falls under "More".
            const QString heading = (group < groups.size() ? tr(groups[group].title) : tr("More")).toUpper();
            auto *row = new QListWidgetItem(heading, m_topicList);
            row->setFlags(Qt::NoItemFlags);
            row->setForeground(LookColors::brass);
            row->setData(Qt::UserRole, -1);
            auto *label = new QLabel(heading);
            label->setObjectName(QStringLiteral("groupName"));
            if (box->count() > 0)
                box->addSpacing(12);
            box->addWidget(label);
        }

        auto *row = new QListWidgetItem(QStringLiteral("%1  (%2)").arg(topic.title, QString::number(matching.size())), m_topicList);
        // Taken before this topic's header is appended, so it equals the index the header is about
        // to get: 0 for the first one shown.
        row->setData(Qt::UserRole, int(m_sectionHeaders.size()));

        auto *section = new QWidget;
        auto *sectionBox = new QHBoxLayout(section);
        sectionBox->setContentsMargins(0, 6, 0, 2);
        auto *name = new QLabel(topic.title);
        name->setObjectName(QStringLiteral("topicName"));
        sectionBox->addWidget(name);
        auto *count = new QLabel(QString::number(matching.size()));
        count->setObjectName(QStringLiteral("topicCount"));
        sectionBox->addWidget(count);
        sectionBox->addStretch();
        auto *guide = new QPushButton(tr("In the guide"));
        guide->setObjectName(QStringLiteral("flat"));
        guide->setCursor(Qt::PointingHandCursor);
        // Copied into the lambda, so the button keeps its own id after the loop moves on.
        const QString id = topic.id;
        connect(guide, &QPushButton::clicked, this, [this, id] { emit guideRequested(id); });
        sectionBox->addWidget(guide);
        box->addWidget(section);
        m_sectionHeaders.append(section);

        auto *grid = new QGridLayout;
        grid->setSpacing(8);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        for (int n = 0; n < matching.size(); ++n) {
            auto *card = new QFrame;
            card->setObjectName(QStringLiteral("featureCard"));
            auto *cardBox = new QVBoxLayout(card);
            cardBox->setContentsMargins(12, 9, 12, 10);
            cardBox->setSpacing(3);
            auto *ftitle = new QLabel(matching[n]->title);
            ftitle->setObjectName(QStringLiteral("featureTitle"));
            ftitle->setWordWrap(true);
            // Markup characters in a title are shown as typed, while the text below is rich text.
            ftitle->setTextFormat(Qt::PlainText);
            cardBox->addWidget(ftitle);
            if (!matching[n]->text.isEmpty()) {
                // Both values go in with one arg() call, so a "%1" inside the guide's text is left
                // alone.
                auto *ftext = new QLabel(QStringLiteral("<span style=\"color:%1\">%2</span>").arg(muted, matching[n]->text));
                ftext->setObjectName(QStringLiteral("featureText"));
                ftext->setWordWrap(true);
                ftext->setTextFormat(Qt::RichText);
                ftext->setTextInteractionFlags(Qt::TextSelectableByMouse);
                cardBox->addWidget(ftext);
            }
            cardBox->addStretch();
            // Two cards to a row: the fourth, n = 3, goes to row 1, column 1.
            grid->addWidget(card, n / 2, n % 2);
        }
        box->addLayout(grid);
        m_shown += int(matching.size());
    }

    if (m_shown == 0) {
        auto *none = new QLabel(tr("Nothing found. Try another word."));
        none->setStyleSheet(QStringLiteral("color: %1; padding: 30px;").arg(muted));
        box->addWidget(none);
    }
    box->addStretch(1); // keeps the cards at their own height
    // takeWidget() hands over ownership, so the old cards must be deleted here; the first time it
    // returns null, which delete accepts.
    delete m_scroll->takeWidget();
    m_scroll->setWidget(content);
    m_scroll->verticalScrollBar()->setValue(0);

    // Without a search the label gives the guide's totals, otherwise the matches out of the total.
    if (filter.isEmpty())
        m_count->setText(tr("%1 features in %2 topics").arg(featureCount()).arg(m_topics.size()));
    else
        m_count->setText(tr("%1 of %2 features").arg(m_shown).arg(featureCount()));
}

} // namespace editor
