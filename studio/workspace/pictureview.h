#pragma once

#include <QImage>
#include <QWidget>

// The plain picture of the players and viewers, with an optional caption at
// the top left and a centred message. The owner sets the fields and calls update().
class PictureView : public QWidget
{
    Q_OBJECT
public:
    explicit PictureView(QWidget *parent = nullptr);
    ~PictureView() override;

    QImage image;
    QString caption;
    QString message;

protected:
    void paintEvent(QPaintEvent *event) override;
};
