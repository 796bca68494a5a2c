#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

// A small live picture of one scene with its number, name, CUT and REC (or
// PVW/PGM) buttons and a sound meter; its border is the scene's tally.
// It emits painted() after every paint so its owner can release the
// engine's busy flag for it.
class SceneThumbnail : public QWidget
{
    Q_OBJECT
public:
    explicit SceneThumbnail(int number, QWidget *parent = nullptr);
    ~SceneThumbnail() override;

    // Set once by the owner right after construction.
    void setShowProgramButtons(bool on) { m_showProgramButtons = on; }
    void setShowRecordButton(bool on) { m_showRecordButton = on; }

    void setScene(const QString &name, bool onProgram, bool onPreview);
    void clear();
    void setPicture(const QImage &picture);
    // A linear peak; the meter rises at once and falls 0.05 per call.
    void setLevel(float peak);
    void setRecording(bool recording, const QString &text);

    QRect cutButtonRect() const;     // empty on a tile too narrow for it beside PVW and PGM
    QRect recordButtonRect() const;  // empty without the REC button, or without room for it beside CUT
    QRect programButtonRect() const; // PVW is this moved 46 px left
    QRect previewButtonRect() const;

    int number() const { return m_number; }
    bool hasScene() const { return m_hasScene; }
    QString name() const { return m_name; }
    // The name as drawn: beside the keys when it fits there whole, else over
    // the top of the picture, where the tile's whole width holds it.
    QString shownName() const;
    bool nameOverPicture() const;
    bool onProgram() const { return m_onProgram; }
    bool onPreview() const { return m_onPreview; }
    float level() const { return m_level; }
    bool recording() const { return m_recording; }
    QString recordingText() const { return m_recordingText; }
    QImage picture() const { return m_picture; }
    // The 16:9 picture area inside the border, meter and caption: a picture of
    // this size is drawn as it is, without scaling.
    QSize pictureSize() const;

signals:
    void cutClicked();
    void clicked();
    void programClicked();
    void recordClicked();
    void painted();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int cutWidth() const;
    int recordWidth() const;
    int nameRoomBesideKeys() const;
    float m_level = 0;
    bool m_showProgramButtons = false;
    bool m_showRecordButton = true;
    bool m_recording = false;
    QString m_recordingText;
    int m_number = 0;
    QImage m_picture;
    QString m_name;
    bool m_hasScene = false;
    bool m_onProgram = false;
    bool m_onPreview = false;
};
