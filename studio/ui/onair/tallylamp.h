#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

// A lamp of the header: a word on a rounded body, lit in a colour or unlit.
class TallyLamp : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 26;
    static constexpr int kTextMargin = 18;

    explicit TallyLamp(int minimumWidth, QWidget *parent = nullptr);
    ~TallyLamp() override;

    // An invalid colour leaves the lamp unlit. The lamp is as wide as the
    // text needs, never below its minimum width.
    void setText(const QString &text, const QColor &color = QColor());
    QString text() const { return m_text; }
    // The lamp stays as wide as the widest of the words it takes in turn.
    void keepTextsWhole(const QStringList &texts);
    QColor color() const { return m_color; }
    // The colour the word is drawn in: ink on brass, white on other lit colours.
    QColor textColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_minimumWidth;
    QString m_text;
    QColor m_color;
};
