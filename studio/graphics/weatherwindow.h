#pragma once

#include "studio/graphics/weatherboard.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTimer;
class QToolButton;

// The board as it goes on air, over a presenter's silhouette, 25 times a second.
class WeatherPreview : public QWidget
{
    Q_OBJECT
public:
    explicit WeatherPreview(QWidget *parent = nullptr);
    ~WeatherPreview() override;

    void setBoard(const WeatherBoard &board, int cityIndex);
    void restartClock() { m_clock.restart(); }
    int cityIndex() const { return m_city; }
    const WeatherBoard &board() const { return m_board; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    WeatherBoard m_board;
    int m_city = 0;
    QElapsedTimer m_clock;
    QTimer *m_timer = nullptr;
};

// The settings window of a weather layer: edits the layer's board and
// announces the whole board after every edit with changed(). The owner stores
// it; the map packs it lacks are bought through the marketplace the owner starts.
class WeatherWindow : public QDialog
{
    Q_OBJECT
public:
    // Starts the marketplace; false with the reason when it cannot.
    using MarketplaceStarter = std::function<bool(QString *why)>;

    explicit WeatherWindow(QWidget *parent = nullptr);
    ~WeatherWindow() override;

    // Loads the board of the weather layer sourceId without announcing it.
    void setBoard(qint64 sourceId, const QString &boardText);
    qint64 sourceId() const { return m_sourceId; }
    const WeatherBoard &board() const { return m_board; }
    int currentCity() const { return m_currentCity; }
    void setMarketplaceStarter(MarketplaceStarter starter) { m_marketplace = std::move(starter); }
    // The folders searched for map packs, the studio's own last.
    void setMapsFolders(std::function<QStringList()> folders) { m_mapsFolders = std::move(folders); }
    // The marketplace for more maps; false with the reason (no starter, or it did not start).
    bool openMarketplace(QString *why);
    // Installs a pack and chooses its map; false with the message.
    bool addMapPack(const QString &path, QString *why);
    void putMapCities();
    WeatherPreview *preview() const { return m_preview; }

signals:
    void changed(qint64 sourceId, const QString &path);

protected:
    void changeEvent(QEvent *event) override;

private:
    struct PartRow
    {
        QComboBox *sky = nullptr;
        QSpinBox *temperature = nullptr;
    };
    struct DayRow
    {
        QLineEdit *name = nullptr;
        QComboBox *sky = nullptr;
        QSpinBox *high = nullptr;
        QSpinBox *low = nullptr;
    };

    QWidget *buildLook();
    QWidget *buildCities();
    QComboBox *makeSkyCombo();
    QSpinBox *makeTemperatureSpin();
    void loadControls();
    void fillMaps();
    void rebuildCityList();
    void showCity(int row);
    void commitBoard();
    void commitCity();
    void chooseMap(int index);
    void pickAccent();
    void addCity();
    void removeCity();
    void moveCity(int delta);
    void pushChanges();
    void showInPreview();
    void enableMapRow();
    void enableDayRows();
    void pickMapPack();
    QStringList mapsFolders() const;

    MarketplaceStarter m_marketplace;
    std::function<QStringList()> m_mapsFolders;
    qint64 m_sourceId = 0;
    bool m_loading = false;
    WeatherBoard m_board;
    int m_currentCity = -1;

    WeatherPreview *m_preview = nullptr;
    QCheckBox *m_inTurn = nullptr;
    QComboBox *m_layout = nullptr;
    QComboBox *m_map = nullptr;
    QPushButton *m_mapCities = nullptr;
    QToolButton *m_moreMaps = nullptr;
    QComboBox *m_background = nullptr;
    QPushButton *m_accent = nullptr;
    QLineEdit *m_heading = nullptr;
    QLineEdit *m_date = nullptr;
    QComboBox *m_units = nullptr;
    QSpinBox *m_seconds = nullptr;
    QSpinBox *m_days = nullptr;
    QCheckBox *m_parts = nullptr;
    QListWidget *m_cities = nullptr;
    QGroupBox *m_cityBox = nullptr;
    QLineEdit *m_name = nullptr;
    QComboBox *m_sky = nullptr;
    QSpinBox *m_temperature = nullptr;
    QSpinBox *m_high = nullptr;
    QSpinBox *m_low = nullptr;
    QSpinBox *m_humidity = nullptr;
    QSpinBox *m_wind = nullptr;
    std::array<PartRow, 3> m_partRows;
    std::array<DayRow, 5> m_dayRows;
};

// A 40 × 40 picture of a condition's symbol.
QIcon weatherConditionIcon(int condition);
