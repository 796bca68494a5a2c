#include "studio/ui/videolayoutpanel.h"

#include <QGridLayout>
#include <QPushButton>

namespace {

constexpr int kKeys = 6;

} // namespace

VideoLayoutPanel::VideoLayoutPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("layoutKeys"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    for (int i = 0; i < kKeys; ++i) {
        auto *key = new QPushButton(QString::number(i + 1), this);
        key->setObjectName(QStringLiteral("layoutKey%1").arg(i + 1));
        key->setFocusPolicy(Qt::NoFocus);
        key->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        connect(key, &QPushButton::clicked, this, [this, i] { emit layoutChosen(i + 1); });
        grid->addWidget(key, i / 3, i % 3);
    }
}

void VideoLayoutPanel::setCurrentLayout(int layout)
{
    m_layout = layout;
}
