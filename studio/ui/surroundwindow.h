#pragma once

#include <QWidget>

class AudioCapture;
class Database;

// Surround sound: format and the place of each channel.
class SurroundWindow : public QWidget
{
    Q_OBJECT
public:
    explicit SurroundWindow(Database *database, AudioCapture *audio, QWidget *parent = nullptr);
};
