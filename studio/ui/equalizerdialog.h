/*
 * Declares a window that remembers one channel at a time: showChannel replaces key and bands
 * together, so channelKey and bands describe the same channel.
 */
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

// The channel equaliser: ten graphic bands of one channel.
class EqualizerDialog : public QWidget
{
    Q_OBJECT
public:
    explicit EqualizerDialog(QWidget *parent = nullptr);
    void showChannel(const QString &key, const QString &name, const QList<int> &bands);
    QString channelKey() const { return m_key; }
    QList<int> bands() const { return m_bands; }

signals:
    void bandsChanged(const QString &key, const QList<int> &bands);

private:
    QString m_key;
    QList<int> m_bands;
};
