#pragma once

#include "studio/workspace/workspacecontent.h"

#include <QTimer>

class PictureChoice;
class QComboBox;
class QLabel;
class ScopeView;

// A waveform monitor or vectorscope of one studio picture, measured ten times
// a second while shown, with a line of readings under it.
class ScopeContent : public WorkspaceContent
{
    Q_OBJECT
public:
    ScopeContent(int kind, WorkspaceStudio *studio, const QJsonObject &settings, QWidget *parent);

    QJsonObject settings() const override;
    void setActive(bool active) override;
    QString title() const override;

    // One measurement: the chosen picture into the scope, the readings under it.
    void measure();
    QString readout() const;
    PictureChoice *pictureChoice() const { return m_source; }
    ScopeView *scope() const { return m_scope; }

private:
    WorkspaceStudio *m_studio = nullptr;
    PictureChoice *m_source = nullptr;
    ScopeView *m_scope = nullptr;
    QLabel *m_readout = nullptr;
    QComboBox *m_mode = nullptr;
    QComboBox *m_bars = nullptr;
    QComboBox *m_zoom = nullptr;
    QTimer m_measure;
};

WorkspaceContent *makeScopeContent(int kind, WorkspaceStudio *studio, const QJsonObject &settings, QWidget *parent);
