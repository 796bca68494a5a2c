#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

class QFontMetrics;

// One shortcut shown on the drawn keyboard: a key code or-ed with modifier
// bits, the function's name, and whether the program keeps the key.
struct KeyMapEntry
{
    int combination = 0;
    QString text;
    bool kept = false;

    int key() const { return combination & ~int(Qt::KeyboardModifierMask); }
    int modifiers() const { return combination & int(Qt::KeyboardModifierMask); }
};

// A drawn PC keyboard: keys with a shortcut under the chosen modifiers show
// the function on their cap (kept keys blue, given keys green). Clicking
// Shift, Ctrl or Alt toggles that modifier; any other key is selected.
// The map only shows and reports; the dialog decides what a key does.
class KeyboardMap : public QWidget
{
    Q_OBJECT
public:
    struct Key
    {
        QString label;
        int key = 0;
        QRectF rect; // in key units
    };

    explicit KeyboardMap(QWidget *parent = nullptr);
    ~KeyboardMap() override;

    void setEntries(const QList<KeyMapEntry> &entries);
    void setModifiers(int modifiers);
    int modifiers() const { return m_modifiers; }
    void setSelectedKey(int key);
    int selectedKey() const { return m_selectedKey; }
    int hoverKey() const { return m_hoverKey; }
    const QList<Key> &keys() const { return m_keys; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // A key's cap in widget pixels; the keyboard is centred and top-aligned.
    QRectF keyRect(const Key &key) const;
    // The first key whose cap holds the point; 0 when none.
    int keyAt(const QPointF &point) const;
    // Every shortcut on the key with any modifiers, one line each; empty when none.
    QString keyTip(int key) const;
    // A function's name on a cap: at most two lines, each elided to the width.
    static QStringList capLines(const QString &text, const QFontMetrics &metrics, int width);

signals:
    void keyClicked(int key);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void buildKeys();
    void addKey(const QString &label, int key, double width);
    double scale() const;

    QList<Key> m_keys;
    QList<KeyMapEntry> m_entries;
    int m_modifiers = 0;
    int m_selectedKey = 0;
    int m_hoverKey = 0;
    double m_unitsWide = 0;
    double m_unitsHigh = 0;
    double m_x = 0; // the position addKey places the next key at
    double m_y = 0;
};
