#pragma once

#include "editor/model/project.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <memory>

class QLabel;
class QSlider;

namespace editor {

class Renderer;

// Two versions side by side at one frame, with the list of what changed;
// a line of the list moves both pictures to its place.
class CompareDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kPictureWidth = 480;
    static constexpr int kPictureHeight = 270;

    CompareDialog(const Project &older, const QString &olderLabel, const Project &newer, const QString &newerLabel,
                  qint64 frame, QWidget *parent = nullptr);
    ~CompareDialog() override;

    void showFrame(qint64 frame);
    // The size a side is drawn at: the frame fitted into the picture, even sides.
    static QSize renderSize(QSize frame);

private:
    void drawSide(const Project &project, std::unique_ptr<Renderer> &renderer, QLabel *picture, qint64 frame);

    Project m_older;
    Project m_newer;
    std::unique_ptr<Renderer> m_olderRenderer;
    std::unique_ptr<Renderer> m_newerRenderer;
    QLabel *m_olderPicture;
    QLabel *m_newerPicture;
    QLabel *m_frameLabel;
    QSlider *m_slider;
};

} // namespace editor

// A push button whose text wraps and whose height follows its width, with an
// icon beside the text; the owner changes the text through textLabel().
class WrapButton : public QPushButton
{
public:
    WrapButton(const QIcon &icon, const QString &text);
    QLabel *textLabel() const { return m_textLabel; }
    // Changes the words, which wrap only where the key's width cannot hold them on one line.
    void setWords(const QString &text)
    {
        m_textLabel->setText(text);
        fitText();
        updateGeometry();
    }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fitText();

    QLabel *m_iconLabel;
    QLabel *m_textLabel;
};
