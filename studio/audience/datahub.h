#pragma once

#include "studio/audience/datasource.h"
#include "studio/graphics/weatherboard.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QThreadPool;
class QTimer;
class SettingsStore;
class StudioClock;

// Live data sources: feeds, JSON services, tables, weather, sports and the
// rundown. Fetches each on its timer and hands its values out as "Name.Field".
class DataHub : public QObject
{
    Q_OBJECT
public:
    static constexpr int kFloorSeconds = 5;
    static constexpr int kWeatherFloorSeconds = 600;
    static constexpr int kTimeoutMs = 20000;

    explicit DataHub(SettingsStore *settings, QObject *parent = nullptr);
    ~DataHub() override;

    // The list the editor and the commands change directly before save().
    QList<DataSource> &sources() { return m_sources; }
    const QList<DataSource> &sources() const { return m_sources; }
    void appendSource(const DataSource &source) { m_sources.append(source); }

    // Durations read this clock; the system's unless a test hands its own.
    void setClock(std::shared_ptr<const StudioClock> clock);

    void save();
    void refresh(int index);
    void refreshAll();
    void stepRow(int index, int delta);
    void markUpdated(DataSource &source);
    void applyData(int index, const QByteArray &bytes);

    // Every source's values under "Name.Field", then the values set directly.
    QMap<QString, QString> values() const;
    void setValue(const QString &key, const QString &text);
    QJsonObject valuesJson() const;
    QString tickerText() const;
    bool isPending(int index) const;

public slots:
    void refreshDue();

signals:
    void changed();

private:
    quint64 identity(int index);
    int indexOf(quint64 id) const;
    QString service(const QString &word) const;
    void fetched(quint64 id, QNetworkReply *reply);
    // Takes in what a worker made of a fetched answer.
    void converted(quint64 id, int rowAsked, bool ok, const DataSource &result);
    void weatherArrived(quint64 id, bool ok, const WeatherBoard::City &city, const QString &message);
    void fail(DataSource &source, const QString &status);

    SettingsStore *m_settings = nullptr;
    std::shared_ptr<const StudioClock> m_clock;
    QNetworkAccessManager *m_network = nullptr;
    QTimer *m_timer = nullptr;
    // Answers are converted here, away from the GUI thread.
    QThreadPool *m_workers = nullptr;
    QList<DataSource> m_sources;
    QMap<QString, QString> m_extra;     // set directly (the captions' live keys)
    QHash<quint64, qint64> m_lastStart; // by identity, steady milliseconds
    QSet<quint64> m_pending;
    quint64 m_nextId = 1;
};

QString dataKindName(int kind);
QString dataMappingHint(int kind);

// The mapping helpers of the JSON, feed and rundown conversions.
QJsonValue jsonPathValue(const QJsonValue &root, const QString &path);
QString jsonValueText(const QJsonValue &value);
void flattenJson(const QJsonValue &value, const QString &prefix, QMap<QString, QString> &fields, int depth);
QString feedPlainText(const QString &text);
QString cellByHeader(const QStringList &header, const QStringList &row, const QString &word);
// Makes the source's values, lines, rows and stories of the arrived bytes; false
// when the conversion ended with an error status of its own. Touches nothing
// but the source, so it may run off the GUI thread on a copy.
bool convertData(DataSource &source, const QByteArray &bytes);
// Sets the row values of a Table or Rundown source from its current row.
void setRowValues(DataSource &source);
