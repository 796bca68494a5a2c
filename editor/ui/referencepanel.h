/*
 * Keeps a picture with its timecode and a compare mode, and signals when either is set.
 */
#pragma once

#include "editor/model/project.h"
#include <QImage>

#include <QSet>
#include <QWidget>

namespace editor {

// The reference monitor: a held frame to compare the program with.
class ReferencePanel : public QWidget
{
    Q_OBJECT
public:
    explicit ReferencePanel(QWidget *parent = nullptr);
    void setPicture(const QImage &picture, const QString &timecode);
    // A null image until setPicture is first called.
    const QImage &picture() const { return m_picture; }
    const QString &timecode() const { return m_timecode; }
    int compareMode() const { return m_compareMode; }
    void setCompareMode(int mode);

signals:
    void holdRequested();
    void changed();

private:
    QImage m_picture;
    QString m_timecode;
    // Starts at 1; setCompareMode stores any value as given.
    int m_compareMode = 1;
};

} // namespace editor
