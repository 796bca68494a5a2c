#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>

class PreviewWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

// Chooses the style and the length of a transition key, playing the style in
// a looping preview between two sample pictures.
class TransitionPicker : public QDialog
{
    Q_OBJECT
public:
    explicit TransitionPicker(QWidget *parent = nullptr);

    void showFor(int style, int durationMs);
    void choose(int style, int durationMs);
    // The whole window showing the style at a progress.
    QPixmap previewPixmap(int style, double progress);
    // The style at a position drawn into a picture of the given size
    // (the sample pictures scaled to it); returns the picture.
    QImage previewPixmap(QImage picture, int style, double position);
    void selectStyle(int style);
    void setDuration(int ms);
    void filter(const QString &text);

    int currentStyle() const { return m_style; }
    int duration() const;
    // Progress of the looping preview after `elapsedMs`: A is held, the
    // transition plays for `durationMs`, then B is held.
    static double loopProgress(qint64 elapsedMs, int durationMs);
    static QImage samplePicture(const QColor &top, const QColor &bottom, const QString &letter, const QSize &size);

    static constexpr int kHoldA = 350;
    static constexpr int kHoldB = 600;
    static constexpr int kTickMs = 33;

signals:
    void chosen(int style, int durationMs);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void styleChanged();
    void showProgress(double progress);
    void tick();

    QListWidget *m_list = nullptr;
    QLineEdit *m_search = nullptr;
    PreviewWidget *m_preview = nullptr;
    QLabel *m_name = nullptr;
    QComboBox *m_durations = nullptr;
    QPushButton *m_choose = nullptr;
    QImage m_a;
    QImage m_b;
    QImage m_out;
    QTimer *m_timer = nullptr;
    QElapsedTimer m_clock;
    int m_style = 0;
};
