#include "studio/control/macroswindow.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kRunColumns = 4;
constexpr int kRunButtonHeight = 40;

QPushButton *plainButton(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setAutoDefault(false); // Return in the window never runs a macro by chance
    return b;
}

} // namespace

MacrosWindow::MacrosWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("macrosWindow"));
    setWindowTitle(tr("Macros"));
    resize(1120, 640);

    m_list = new QListWidget(this);
    m_list->setFixedWidth(240);
    QPushButton *add = plainButton(tr("+ New macro"), this);
    QPushButton *remove = plainButton(tr("Delete"), this);
    m_run = plainButton(tr("Run"), this);
    m_run->setMinimumWidth(110);

    auto *left = new QVBoxLayout;
    left->addWidget(m_list, 1);
    left->addWidget(add);
    left->addWidget(remove);
    auto *right = new QVBoxLayout;
    right->addWidget(m_run, 0, Qt::AlignRight | Qt::AlignTop);
    right->addStretch(1);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right, 1);

    auto *sidebar = new QFrame(this);
    sidebar->setObjectName(QStringLiteral("sidebar"));
    m_runGrid = new QGridLayout(sidebar);
    m_runGrid->setContentsMargins(8, 8, 8, 8);
    m_runGrid->setSpacing(6);

    auto *outer = new QVBoxLayout(this);
    outer->addLayout(columns, 1);
    outer->addWidget(new QLabel(tr("<b>Macro keys</b>: one press runs the whole macro"), this));
    outer->addWidget(sidebar);

    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        m_run->setEnabled(row >= 0);
        m_run->setText(m_running.contains(row) ? tr("Running...") : tr("Run"));
    });
    connect(add, &QPushButton::clicked, this, [this] {
        Macro macro;
        macro.name = tr("Macro %1").arg(m_macros.size() + 1);
        addMacro(macro);
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        const int row = selected();
        if (row < 0 || m_running.contains(row))
            return; // a running macro stays
        m_macros.removeAt(row);
        refresh();
        m_list->setCurrentRow(std::min(row, int(m_macros.size()) - 1));
        emit changed();
    });
    connect(m_run, &QPushButton::clicked, this, [this] {
        if (const int row = selected(); row >= 0)
            emit runRequested(row);
    });
    refresh();
}

int MacrosWindow::selected() const
{
    const int row = m_list->currentRow();
    return row >= 0 && row < m_macros.size() ? row : -1;
}

void MacrosWindow::setScenes(const QList<Macro> &macros)
{
    m_macros = macros;
    refresh();
    m_list->setCurrentRow(m_macros.isEmpty() ? -1 : 0);
}

void MacrosWindow::addMacro(const Macro &macro)
{
    m_macros.append(macro);
    refresh();
    m_list->setCurrentRow(int(m_macros.size()) - 1);
    emit changed();
}

void MacrosWindow::setRunning(int position, bool running)
{
    if (running)
        m_running.insert(position);
    else
        m_running.remove(position);
    rebuildRunButtons();
    m_run->setText(m_running.contains(selected()) ? tr("Running...") : tr("Run"));
}

void MacrosWindow::showEvent(QShowEvent *event)
{
    if (choiceSource)
        m_choices = choiceSource(); // scenes, commands and keys may have changed since
    refresh();
    QDialog::showEvent(event);
}

void MacrosWindow::refresh()
{
    const int row = m_list->currentRow();
    {
        const QSignalBlocker quiet(m_list);
        m_list->clear();
        for (const Macro &m : std::as_const(m_macros))
            m_list->addItem(m.name);
        m_list->setCurrentRow(std::min(row, int(m_macros.size()) - 1));
    }
    rebuildRunButtons();
    const int now = selected();
    m_run->setEnabled(now >= 0);
    m_run->setText(m_running.contains(now) ? tr("Running...") : tr("Run"));
}

void MacrosWindow::rebuildRunButtons()
{
    // A run button may be the sender of the change that rebuilds them.
    for (QPushButton *b : std::as_const(m_runButtons)) {
        m_runGrid->removeWidget(b);
        b->hide();
        b->setParent(nullptr);
        b->deleteLater();
    }
    m_runButtons.clear();
    QWidget *sidebar = m_runGrid->parentWidget();
    const auto place = [this](QPushButton *b, int i) {
        b->setMinimumHeight(kRunButtonHeight);
        m_runGrid->addWidget(b, i / kRunColumns, i % kRunColumns);
        m_runButtons.append(b);
    };
    for (int i = 0; i < m_macros.size(); ++i) {
        const Macro &m = m_macros[i];
        const QKeySequence key = QKeySequence::fromString(m.key, QKeySequence::PortableText);
        auto *b =
            plainButton(key.isEmpty() ? m.name
                                      : QStringLiteral("%1   [%2]").arg(m.name, key.toString(QKeySequence::NativeText)),
                        sidebar);
        b->setObjectName(QStringLiteral("runMacro%1").arg(i));
        b->setToolTip(tr("Runs \"%1\": %n step(s)", nullptr, int(m.steps.size())).arg(m.name));
        if (m_running.contains(i))
            b->setStyleSheet(QStringLiteral("background-color: #c62828; color: white; font-weight: bold;"));
        connect(b, &QPushButton::clicked, this, [this, i] { emit runRequested(i); });
        place(b, i);
    }
    auto *stop = plainButton(tr("Stop all macros"), sidebar);
    stop->setObjectName(QStringLiteral("stopAllMacros"));
    stop->setEnabled(!m_running.isEmpty());
    connect(stop, &QPushButton::clicked, this, &MacrosWindow::stopRequested);
    place(stop, int(m_macros.size()));
}
