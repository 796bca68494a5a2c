#pragma once

#include "editor/catalog/featureguide.h"

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QListWidget;
class QScrollArea;

namespace editor {

// Every feature the user guide describes, grouped into topics and groups,
// with a search that filters titles and texts.
class FeatureList : public QDialog
{
    Q_OBJECT
public:
    FeatureList(const QString &guideHtml, QWidget *parent = nullptr);

    void setSearch(const QString &text);
    int featureCount() const;
    int shownCount() const { return m_shown; }
    const QList<FeatureTopic> &topics() const { return m_topics; }

signals:
    void guideRequested(const QString &section);

private:
    void rebuild();
    void jumpToTopic(int row);

    QList<FeatureTopic> m_topics;
    QLineEdit *m_search = nullptr;
    QListWidget *m_topicList = nullptr;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_count = nullptr;
    QList<QWidget *> m_sectionHeaders;
    int m_shown = 0;
};

} // namespace editor
