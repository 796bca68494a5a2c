#pragma once

#include <QHeaderView>

namespace editor {

// A table's column titles written upwards, each column as narrow as what it
// holds (a tick box): a row of short columns in a narrow dock shows every
// title whole.
class UprightHeader : public QHeaderView
{
    Q_OBJECT
    // Drawn turned: a title's room is the header's height.
    Q_PROPERTY(bool upright READ upright CONSTANT)
public:
    explicit UprightHeader(QWidget *parent = nullptr);
    bool upright() const { return true; }

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
};

} // namespace editor
