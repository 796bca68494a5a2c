#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace editor {

struct FeatureItem
{
    QString title; // plain text
    QString text;  // HTML fragment keeping only b, i and br; may be empty
};

struct FeatureTopic
{
    QString id; // id of the guide's h2 heading, as written
    QString title;
    QList<FeatureItem> features;
};

struct FeatureGroup
{
    const char *title; // untranslated; shown as a text of editor::FeatureList
    QStringList topicIds;
};

// The six fixed groups of topics, built once.
const QList<FeatureGroup> &featureGroups();
// Index of the group holding the topic id, or featureGroups().size() for none.
int featureGroupOf(const QString &topicId);

// The topics of the user guide's HTML: h2 headings with an id, their list
// items and two-cell table rows. Topics without features are dropped; the
// rest are ordered by group, guide order within a group.
QList<FeatureTopic> parseFeatureGuide(const QString &html);
int featureCount(const QList<FeatureTopic> &topics);

// Plain text of an HTML fragment with white space simplified.
QString featurePlainText(const QString &html);

} // namespace editor
