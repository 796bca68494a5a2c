/*
 * Borrows a window from the studio by its key, places it in the panel and hands it back.
 * showWindow() takes a window through the studio's takeWindow, and release() returns it through
 * returnWindow; letGo() gives it up without returning it, for when it has moved elsewhere. The key
 * outlives the window, so the settings still name it after a release. While no window is held, a
 * hint can fill its place.
 */
#include "studio/workspace/studiowindowcontent.h"

#include "studio/workspace/workspacestudio.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

StudioWindowContent::StudioWindowContent(WorkspaceStudio *studio, const QJsonObject &settings, QWidget *parent)
    : WorkspaceContent(parent),
      m_studio(studio)
{
    kind = 17;
    QVBoxLayout *column = flatColumn(this);
    QHBoxLayout *head = headRow(this, column);
    m_windowBox = new QComboBox(this);
    m_windowBox->addItem(tr("Choose a window of the studio"), QString());
    if (m_studio && m_studio->windows)
        for (const auto &[key, title] : m_studio->windows())
            m_windowBox->addItem(title, key);
    head->addWidget(m_windowBox, 1);
    connect(m_windowBox, &QComboBox::activated, this,
            [this](int index) { showWindow(m_windowBox->itemData(index).toString()); });
    auto *back = new QPushButton(tr("Give back"), this);
    back->setToolTip(tr("The window goes back to its own place"));
    head->addWidget(back);
    connect(back, &QPushButton::clicked, this, &StudioWindowContent::giveBack);

    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_body, 1);
    m_hint = new QLabel(this);
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    m_hint->setStyleSheet(QStringLiteral("color: #8a96a8;"));
    m_body->addWidget(m_hint);

    m_key = settings.value(QStringLiteral("window")).toString();
    const int index = m_windowBox->findData(m_key, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Index 0 is the "choose" entry and -1 means the saved key is not in the list. The key stays
    // in m_key either way, so saving again does not lose it.
    if (index <= 0) {
        m_hint->setText(
            tr("A window of the studio, such as GFX, the mixer or the sources, works here as in its own place"));
        return;
    }
    m_windowBox->setCurrentIndex(index);
    showWindow(m_key);
}

QJsonObject StudioWindowContent::settings() const
{
    return {{QStringLiteral("window"), m_key}};
}

QString StudioWindowContent::title() const
{
    return m_key.isEmpty() ? kindName(kind) : m_windowBox->currentText();
}

void StudioWindowContent::showWindow(const QString &key)
{
    // The window held so far goes back first, because release() returns it under the old m_key.
    release();
    m_key = key;
    emit changed();
    if (key.isEmpty())
        return;
    QWidget *widget = m_studio && m_studio->takeWindow ? m_studio->takeWindow(key) : nullptr;
    if (!widget) {
        m_hint->setText(tr("This window cannot be shown here"));
        return;
    }
    m_held = widget;
    m_hint->hide();
    m_body->addWidget(widget);
    widget->show();
}

void StudioWindowContent::unhold()
{
    // The pointer is cleared before the widget is detached, so the panel already counts as empty.
    // Without a parent the widget is no longer destroyed along with this panel.
    QWidget *widget = m_held;
    m_held = nullptr;
    m_body->removeWidget(widget);
    if (widget->parentWidget())
        widget->setParent(nullptr);
}

void StudioWindowContent::release()
{
    // Makes a second call harmless, and covers a window destroyed elsewhere, since the QPointer is
    // then null.
    if (!m_held)
        return;
    unhold();
    if (m_studio && m_studio->returnWindow)
        m_studio->returnWindow(m_key);
    m_hint->setText(
        tr("A window of the studio, such as GFX, the mixer or the sources, works here as in its own place"));
    m_hint->show();
}

bool StudioWindowContent::letGo(QWidget *window)
{
    // Only the window really held here is let go; for another one the answer is false and nothing
    // changes.
    if (!m_held || m_held != window)
        return false;
    unhold();
    m_hint->setText(tr("«%1» was moved to another place.").arg(m_windowBox->currentText()));
    m_hint->show();
    return true;
}

void StudioWindowContent::giveBack()
{
    release();
    // Setting the index in code does not fire activated, so showWindow() is not called and m_key
    // keeps its value.
    m_windowBox->setCurrentIndex(0);
    emit changed();
}

WorkspaceContent *makeStudioWindowContent(int, WorkspaceStudio *studio, const QJsonObject &settings, QWidget *parent)
{
    return new StudioWindowContent(studio, settings, parent);
}
