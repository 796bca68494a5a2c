#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;

namespace editor {

// A check box whose words wrap in a narrow column: the box, and beside it a
// label that ticks it too. The box is named as given, the words with
// "Words" after the name; the box carries the words as its accessible name.
class WrappingCheckBox : public QWidget
{
    Q_OBJECT
public:
    WrappingCheckBox(const QString &text, const QString &name, QWidget *parent = nullptr);
    QCheckBox *box() const { return m_box; }
    QLabel *words() const { return m_words; }
    // The tip on the box and on its words alike.
    void setTip(const QString &tip);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCheckBox *m_box = nullptr;
    QLabel *m_words = nullptr;
};

} // namespace editor
