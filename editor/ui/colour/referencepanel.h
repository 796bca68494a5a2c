#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;

namespace editor {

class EditorContext;
class VideoView;

// The reference monitor: a held program frame or an opened picture to match
// colours and framing against, which the program monitor can show beside or
// over its own picture.
class ReferencePanel : public QWidget
{
    Q_OBJECT
public:
    // Largest picture file the panel opens, in MiB of decoded memory.
    static constexpr int kPictureAllocationMiB = 256;

    explicit ReferencePanel(QWidget *parent = nullptr);
    ~ReferencePanel() override;
    // The window's services: the file dialog of "Open picture...".
    void setContext(std::shared_ptr<const EditorContext> context) { m_context = std::move(context); }

    void setPicture(const QImage &picture, const QString &timecode);
    const QImage &picture() const { return m_picture; }
    const QString &timecode() const { return m_timecode; }
    // 0 shown here only, 1 split with the program monitor, 2 over it, half seen.
    int compareMode() const { return m_compareMode; }
    void setCompareMode(int mode);
    // Asks for a picture file and holds it.
    void openPicture();
    // Holds a regular picture file read within the allocation limit; false,
    // and nothing changes, when it does not load.
    bool openPictureFile(const QString &path);
    QString caption() const;
    VideoView *view() const { return m_view; }

signals:
    void holdRequested();
    void changed();

private:
    std::shared_ptr<const EditorContext> m_context;
    QImage m_picture;
    QString m_timecode;
    int m_compareMode = 1;
    VideoView *m_view = nullptr;
    QLabel *m_caption = nullptr;
    QComboBox *m_modes = nullptr;
};

} // namespace editor
