#pragma once

#include "editor/model/project.h"
#include <QJsonObject>

#include <QSet>
#include <QWidget>

namespace editor {

class FlexEditor;
class MaskEditor;

// The effect controls of the selected clip.
class EffectControls : public QWidget
{
    Q_OBJECT
public:
    explicit EffectControls(QWidget *parent = nullptr);
    void setProject(const Project &project, const QSet<int32_t> &selection);
    void setPlayhead(qint64 frame) { m_playhead = frame; }
    void activateLibraryItem(const QString &key) { m_lastLibraryKey = key; }
    void applyTransition(const QString &id, int frames);
    // Keeps the look of the shown picture clip and the sound of the shown sound clip.
    void copyAttributes();
    // Puts what was copied onto every selected clip on an unlocked track, as one step.
    void pasteAttributes();
    bool hasCopiedAttributes() const { return m_copied.copied; }
    void setMaskEditor(MaskEditor *editor) { m_maskEditor = editor; }
    void setFlexEditor(FlexEditor *editor) { m_flexEditor = editor; }
    // The flex warp panel it owns, docked apart by the window.
    QWidget *flexPanel() const { return m_flexPanel; }
    const QString &lastLibraryKey() const { return m_lastLibraryKey; }
    const QString &lastTransition() const { return m_lastTransition; }
    const QSet<int32_t> &selection() const { return m_selection; }

signals:
    void changed(const editor::Project &project, const QString &what, const QString &mergeKey);
    void seekRequested(qint64 frame);
    void flexPanelRequested();
    void message(const QString &text);
    void addGeneratorRequested(const QString &kind, int variant);
    void graphicPackRequested(const QString &id);
    void designTitleRequested(const QJsonObject &design);
    void designerRequested();
    void graphRequested(int prop);
    void threeDRequested();

private:
    struct CopiedAttributes
    {
        Animation fx;
        bool picture = false;
        int64_t pictureIn = 0;
        bool sound = false;
        int64_t soundIn = 0;
        bool copied = false;
    };
    // The selected clip of lowest id on a track of that kind, else null.
    const Clip *shownClip(int kind) const;

    Project m_project;
    CopiedAttributes m_copied;
    qint64 m_playhead = 0;
    QString m_lastLibraryKey;
    QString m_lastTransition;
    QSet<int32_t> m_selection;
    MaskEditor *m_maskEditor = nullptr;
    FlexEditor *m_flexEditor = nullptr;
    QWidget *m_flexPanel = nullptr;
};

} // namespace editor
