#include "studio/graphics/weatherwindow.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr QSize kWindowSize{1040, 740};
} // namespace

WeatherWindow::WeatherWindow(QWidget *parent)
    : QDialog(parent, Qt::Window)
{
    setObjectName(QStringLiteral("weatherWindow"));
    setWindowTitle(tr("Weather"));
    resize(kWindowSize);
    auto *column = new QVBoxLayout(this);
    auto *mapRow = new QHBoxLayout;
    auto *cities = new QPushButton(tr("Put the cities of the map"), this);
    cities->setObjectName(QStringLiteral("weatherMapCities"));
    cities->setToolTip(tr("The main cities of this map take the place of the list; a city already in the list keeps "
                          "its weather"));
    mapRow->addWidget(cities);
    auto *more = new QToolButton(this);
    more->setObjectName(QStringLiteral("weatherMoreMaps"));
    more->setText(tr("More maps"));
    mapRow->addWidget(more);
    mapRow->addStretch(1);
    column->addLayout(mapRow);
    column->addStretch(1);
    connect(more, &QToolButton::clicked, this, [this] {
        QString why;
        if (!openMarketplace(&why))
            QMessageBox::warning(this, tr("Weather"), why);
    });
}

void WeatherWindow::setBoard(qint64 sourceId, const QString &boardText)
{
    m_sourceId = sourceId;
    m_board = boardText;
}

bool WeatherWindow::openMarketplace(QString *why)
{
    if (!m_marketplace) {
        if (why)
            *why = tr("The marketplace is not part of this studio.");
        return false;
    }
    return m_marketplace(why);
}
