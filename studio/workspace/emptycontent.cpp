/*
 * Builds a centred prompt above a grid of buttons, one for each kind from 1 to 18, and passes the
 * number of a clicked button to replaceWith.
 */
#include "studio/workspace/emptycontent.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kButtonColumns = 3;
// Kind 0 is this empty panel itself, so the buttons begin at 1. A new kind gets its button only
// when this number is raised.
constexpr int kLastKind = 18;

} // namespace

EmptyContent::EmptyContent(QWidget *parent)
    : WorkspaceContent(parent)
{
    kind = 0;
    QVBoxLayout *column = flatColumn(this);
    column->addStretch();
    auto *prompt = new QLabel(tr("Choose what this panel shows"), this);
    prompt->setAlignment(Qt::AlignCenter);
    prompt->setStyleSheet(QStringLiteral("color: #8a96a8; font-size: 13px;"));
    column->addWidget(prompt);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(10, 8, 10, 8);
    grid->setSpacing(4);
    for (int k = 1; k <= kLastKind; ++k) {
        auto *button = new QPushButton(kindName(k), this);
        button->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 8px; text-align: left; }"));
        // Kind 5 lands in row 1, column 1, both counted from 0.
        grid->addWidget(button, (k - 1) / kButtonColumns, (k - 1) % kButtonColumns);
        connect(button, &QPushButton::clicked, this, [this, k] {
            // Left unset, replaceWith makes the click do nothing; calling it without this test
            // would fail.
            if (replaceWith)
                replaceWith(k);
        });
    }
    column->addLayout(grid);
    column->addStretch();
}

QString EmptyContent::title() const
{
    return tr("Empty panel");
}

WorkspaceContent *makeEmptyContent(int, WorkspaceStudio *, const QJsonObject &, QWidget *parent)
{
    return new EmptyContent(parent);
}
