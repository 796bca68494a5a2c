#pragma once

#include <QWidget>

// Statistics tiles of the studio.
class StatsWindow : public QWidget
{
    Q_OBJECT
public:
    explicit StatsWindow(QWidget *parent = nullptr);

    // The statistics history as CSV; false when the file cannot be written.
    bool writeCsv(const QString &path) const;
};
