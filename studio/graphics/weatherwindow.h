#pragma once

#include <QDialog>
#include <QString>

#include <functional>

// The settings window of a weather layer: edits the layer's board and
// announces every edit with changed(). The owner stores the board; the map
// packs it lacks are bought through the marketplace the owner starts.
class WeatherWindow : public QDialog
{
    Q_OBJECT
public:
    // Starts the marketplace; false with the reason when it cannot.
    using MarketplaceStarter = std::function<bool(QString *why)>;

    explicit WeatherWindow(QWidget *parent = nullptr);

    // Loads the board of the weather layer sourceId without announcing it.
    void setBoard(qint64 sourceId, const QString &boardText);
    qint64 sourceId() const { return m_sourceId; }
    QString board() const { return m_board; }
    void setMarketplaceStarter(MarketplaceStarter starter) { m_marketplace = std::move(starter); }
    // The marketplace for more maps; false with the reason (no starter, or it did not start).
    bool openMarketplace(QString *why);

signals:
    void changed(qint64 sourceId, const QString &path);

private:
    qint64 m_sourceId = 0;
    QString m_board;
    MarketplaceStarter m_marketplace;
};
