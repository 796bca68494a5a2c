/*
 * Lays a check box without text beside a word-wrapping label, and filters the label's mouse events
 * so that a click there changes the box.
 */
#include "editor/ui/widgets/wrappingcheckbox.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace editor {

WrappingCheckBox::WrappingCheckBox(const QString &text, const QString &name, QWidget *parent)
    : QWidget(parent)
{
    m_box = new QCheckBox(this);
    m_box->setObjectName(name);
    m_box->setAccessibleName(text);
    m_words = new QLabel(text, this);
    m_words->setObjectName(name + QStringLiteral("Words"));
    m_words->setWordWrap(true);
    m_words->setBuddy(m_box);
    m_words->installEventFilter(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // Aligned to the top, the box stays by the first line when the words wrap.
    row->addWidget(m_box, 0, Qt::AlignTop);
    row->addWidget(m_words, 1);
}

void WrappingCheckBox::setTip(const QString &tip)
{
    m_box->setToolTip(tip);
    m_words->setToolTip(tip);
}

bool WrappingCheckBox::eventFilter(QObject *watched, QEvent *event)
{
    // A disabled box ignores its words too. toggle() emits toggled() but not clicked(), so
    // listeners that must hear both ways of ticking need toggled().
    if (watched == m_words && event->type() == QEvent::MouseButtonRelease && m_box->isEnabled()
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        m_box->toggle();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace editor
